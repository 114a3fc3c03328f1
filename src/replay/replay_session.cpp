/*
 * Keeps the one run of the gameplay scene and what outlives it: the waiting request, the last
 * finished run and the last verdict. SceneStarting makes the run, as a replay if a request waits
 * and otherwise as a recording with a new seed; LevelToPlay, VehicleReady, ObjectiveClosing and
 * OutcomeDecided then feed it in the course of the mission. SceneEnded puts it to rest, and
 * finished live runs are offered to the store. Everything lives in one static state, reached
 * through State, which first ends a run that is no longer attached to its engine.
 */
#include "replay/replay_session.hpp"

#include <memory>
#include <optional>

#include "core/game_constants.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/store/prefs.hpp"
#include "replay/gameplay_run.hpp"
#include "replay/installed_levels.hpp"
#include "replay/replay_store.hpp"

namespace lockhaul {
namespace {

// Time beyond the level's limit the live recording makes room for (the objective's reading time,
// the result's delay), seconds.
constexpr double kRoomBeyondLimitSeconds = 60;

struct SessionState {
    std::optional<RunRecording> requested;  // the next gameplay scene replays this
    std::optional<RunRecording> replayed;   // the running replay's recording
    std::optional<RunRecording> lastFinished;
    std::optional<RunRecording> best;  // of the level being played
    std::optional<RunRecording> snapshot;
    // Declared after `replayed`, so it is destroyed first: a replaying run needs that recording
    // for as long as it lives.
    std::unique_ptr<GameplayRun> run;
    // Only compared, never followed, so it may outlast the object it names.
    const void* owner = nullptr;
    ReplayVerdict lastVerdict;
};

// The state as it is. EndRun and KeepFinishedRun must use this and not State, which would call
// EndRun again for a detached run without end.
SessionState& Stored() {
    static SessionState state;
    return state;
}

void EndRun();

// The session, with a run whose engine went away (a test's) put to rest first, as if its scene
// had ended.
SessionState& State() {
    SessionState& state = Stored();
    if (state.run && !state.run->attached()) {
        EndRun();
    }
    return state;
}

// A seed for the new run's randomness, drawn from the game's generator (seeded from the clock,
// or from --seed).
std::uint64_t FreshSeed() {
    // Two draws are joined into one wider number: high 1 and low 5 give 1073741829.
    const auto high = static_cast<std::uint64_t>(Random::Range(0, 1 << 30));
    const auto low = static_cast<std::uint64_t>(Random::Range(0, 1 << 30));
    return (high << 30) | low;
}

void KeepFinishedRun() {
    SessionState& state = Stored();
    if (!state.run || state.run->replay() || !state.run->finished()) {
        return;
    }
    const RunRecording& run = state.run->recording();
    if (run.end.outcome == RunOutcome::Unfinished) {
        return;  // given up (too long): nothing to keep
    }
    // OutcomeDecided and EndRun both come here, so the same run can arrive twice; equal frames and
    // end show that it has already been offered.
    if (state.lastFinished && state.lastFinished->frames == run.frames &&
        state.lastFinished->end == run.end) {
        return;
    }
    state.lastFinished = run;
    ReplayStore::Offer(run);
}

// The scene's run is over: a finished one is kept, a replay's verdict too.
void EndRun() {
    SessionState& state = Stored();
    KeepFinishedRun();
    if (state.run && state.run->replay()) {
        state.lastVerdict = state.run->verdict();
    }
    // The run goes before the recording it replays, and after its verdict has been copied.
    state.run.reset();
    state.replayed.reset();
    state.owner = nullptr;
}

}  // namespace

bool ReplaySession::Request(const RunRecording& run, std::string* error) {
    std::string why;
    if (!InstalledLevels::Check(run, why)) {
        Log::Error("Replay refused: " + why);
        if (error) {
            *error = why;
        }
        return false;
    }
    // A copy, because WatchAgain passes the running replay's own recording, which EndRun drops
    // before the next scene takes the request. A refused run never gets here, so an earlier
    // request stays in place.
    State().requested = run;
    return true;
}

bool ReplaySession::RequestStored(int level, bool best, std::string* error) {
    const std::optional<RunRecording> run =
        ReplayStore::Load(level, best ? ReplayStore::Kind::Best : ReplayStore::Kind::Last);
    if (!run) {
        if (error) {
            *error = best ? "no best run of level " : "no last run of level ";
            *error += std::to_string(level + 1);
            *error += " is stored";
        }
        return false;
    }
    return Request(*run, error);
}

// Needed when the gameplay scene will not load after a request: until then IsReplay stays true and
// the next mission would be a replay.
void ReplaySession::CancelRequest() {
    State().requested.reset();
}

bool ReplaySession::IsReplay() {
    const SessionState& state = State();
    return state.requested.has_value() || (state.run && state.run->replay());
}

const RunRecording* ReplaySession::Replayed() {
    const SessionState& state = State();
    return state.run && state.run->replay() && state.replayed ? &*state.replayed : nullptr;
}

ReplayVerdict ReplaySession::Verdict() {
    const SessionState& state = State();
    // Once the scene is over this is the verdict EndRun kept, which stays until another replay
    // ends.
    return state.run && state.run->replay() ? state.run->verdict() : state.lastVerdict;
}

const RunRecording* ReplaySession::BestOfThisLevel() {
    const SessionState& state = State();
    return state.best ? &*state.best : nullptr;
}

double ReplaySession::MissionSeconds() {
    const SessionState& state = State();
    return state.run ? state.run->MissionSeconds() : -1;
}

const RunRecording* ReplaySession::CurrentOrLastRun() {
    SessionState& state = State();
    if (state.run && !state.run->replay() && !state.run->finished()) {
        // Stored in the session so that the returned pointer stays good after this call; the next
        // snapshot overwrites it.
        state.snapshot = state.run->SnapshotNow();
        return &*state.snapshot;
    }
    return state.lastFinished ? &*state.lastFinished : nullptr;
}

void ReplaySession::SceneStarting(const void* owner) {
    SessionState& state = State();
    // Passing the stored owner always matches, so a run left from the previous scene ends here
    // even if its manager has not said goodbye. It must come before the new owner is set, since
    // EndRun clears that field.
    SceneEnded(state.owner);
    Engine& engine = Engine::Current();
    state.owner = owner;
    state.best.reset();
    if (state.requested) {
        state.replayed = std::move(state.requested);
        // A moved-from optional still counts as holding a value; without the reset IsReplay would
        // stay true and the next scene would replay an emptied recording.
        state.requested.reset();
        Random::Seed(state.replayed->seed);
        state.run = GameplayRun::Replay(engine, *state.replayed);
        return;
    }
    state.replayed.reset();
    RunRecording heading;
    // The seed is drawn first, then restarts the generator and goes into the heading, so a replay
    // can start from the same random sequence.
    heading.seed = FreshSeed();
    Random::Seed(heading.seed);
    state.run = GameplayRun::Record(engine, std::move(heading));
}

int ReplaySession::LevelToPlay(int selectedLevel, float levelTime) {
    SessionState& state = State();
    if (!state.run) {
        return selectedLevel;
    }
    // A replay plays its recording's level, whatever is selected.
    const int level = state.run->replay() ? state.replayed->level : selectedLevel;
    if (!state.run->replay()) {
        const std::vector<InstalledLevels::Level>& levels = InstalledLevels::All();
        const std::uint64_t content = level >= 0 && static_cast<std::size_t>(level) < levels.size()
                                          ? levels[static_cast<std::size_t>(level)].content
                                          : 0;
        // A `levelTime` of 9000 gives 150 seconds, and room for 210 with the extra minute.
        state.run->NameLevel(level, Prefs::GetInt(GameConstants::CarControls, 1), content,
                             levelTime / 60.0 + kRoomBeyondLimitSeconds);
    }
    // Loaded once the level is known and not refreshed when a better run finishes, so it stays the
    // same through the mission.
    state.best = ReplayStore::Load(level, ReplayStore::Kind::Best);
    return level;
}

void ReplaySession::VehicleReady(Vehicle& vehicle) {
    if (SessionState& state = State(); state.run) {
        state.run->AttachVehicle(vehicle);
    }
}

// Tells the caller whether it may close the objective; without a run the answer is yes and nothing
// is recorded.
bool ReplaySession::ObjectiveClosing() {
    SessionState& state = State();
    if (state.run && state.run->replay()) {
        return false;  // a replay closes it when the recording did
    }
    if (state.run) {
        state.run->ObjectiveClosed();
    }
    return true;
}

void ReplaySession::OutcomeDecided(RunOutcome outcome) {
    SessionState& state = State();
    if (!state.run) {
        return;
    }
    state.run->Outcome(outcome);
    // Offers the run at once if it has finished by now; otherwise EndRun does so when the scene
    // ends.
    KeepFinishedRun();
}

void ReplaySession::SceneEnded(const void* owner) {
    SessionState& state = State();
    // A late goodbye from an earlier scene's manager carries another owner and leaves the new run
    // alone.
    if (state.run && owner == state.owner) {
        EndRun();
    }
}

}  // namespace lockhaul
