#pragma once

#include <optional>
#include <string>

#include "replay/run_recording.hpp"

namespace lockhaul {

class Vehicle;

/// The answer of a finished replay: whether it ended as its recording did.
struct ReplayVerdict {
    bool finished = false;  // the recording's frames ran out (or the result came)
    bool asRecorded = false;
    std::string mismatch;      // what differed, empty when as recorded
    bool hashMatches = false;  // the truck's body state is the recorded one to the last bit
};

/// Which run the gameplay scene plays. Normally the player's own: the scene records it. After
/// Request, the next gameplay scene plays the given recording instead (the level and vehicle it
/// names, its controls on each fixed step, its frame times and events) and awards nothing; the
/// scene after that is the player's again.
class ReplaySession {
public:
    ReplaySession() = delete;

    /// Asks that the next gameplay scene replays `run`. Refused (false, with `error` set to a
    /// line to show) when the run does not fit the installed levels and vehicles. Does not load
    /// the scene: the caller does (the level selection's button, the driver's `replay play`).
    static bool Request(const RunRecording& run, std::string* error = nullptr);
    /// Asks for the stored run of `level` of this kind; false with `error` when there is none or
    /// it is refused.
    static bool RequestStored(int level, bool best, std::string* error = nullptr);
    /// Drops a request that has not started yet.
    static void CancelRequest();

    /// Whether the gameplay scene running now (or about to start, after Request) plays a
    /// recording rather than the player.
    static bool IsReplay();
    /// The recording being replayed, null when the scene is the player's.
    static const RunRecording* Replayed();
    /// How the running or last replay came out so far.
    static ReplayVerdict Verdict();

    /// The best run stored for the level being played (or about to be), for the ghost; null when
    /// there is none. Loaded once per gameplay scene.
    static const RunRecording* BestOfThisLevel();

    /// Game seconds since the countdown of the gameplay scene running now started, counted in
    /// fixed steps like the recording's pose track (so a ghost moves in step with it); negative
    /// before the start, and outside a gameplay scene.
    static double MissionSeconds();

    /// The run this session recorded last: the one running now in a gameplay scene, or the last
    /// finished one. Null before any.
    static const RunRecording* CurrentOrLastRun();

    // ---- called by the gameplay scene's controllers ------------------------------------------
    /// The gameplay scene's manager `owner` wakes, before the scene's first frame: a requested
    /// replay starts (its seed given to the game's randomness), else a recording of the player's
    /// run with a fresh seed.
    static void SceneStarting(const void* owner);
    /// The manager sets up its level: the level to set up, the recorded one in a replay, else
    /// `selectedLevel` (limit `levelTime` sixtieths), which the recording notes.
    static int LevelToPlay(int selectedLevel, float levelTime);
    /// The level's truck is placed and shown.
    static void VehicleReady(Vehicle& vehicle);
    /// The player asks to close the objective: true when the mission may start now (a replay
    /// starts it when its recording did).
    static bool ObjectiveClosing();
    /// The mission's first result came.
    static void OutcomeDecided(RunOutcome outcome);
    /// The manager `owner` goes with its scene: a finished run is kept, a replay's verdict too.
    static void SceneEnded(const void* owner);
};

}  // namespace lockhaul
