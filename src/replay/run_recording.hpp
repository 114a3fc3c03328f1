#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/vehicle/truck_control.hpp"

namespace lockhaul {

/// Where the truck stands: its object's world position and rotation.
struct TruckPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    bool operator==(const TruckPose&) const = default;
};

/// How a recorded run ended. Unfinished: the player left before any result.
enum class RunOutcome : std::uint8_t { Unfinished = 0, Completed = 1, Failed = 2, TimeUp = 3 };

/// One frame of the gameplay scene as the run lived it: the real time it covered, in whole
/// microseconds (the live run uses exactly this value, so a replay can give it again), and the
/// time scale in force when the frame began (the pause menu and the rate prompt change it).
struct RunFrame {
    std::uint32_t micros = 0;
    float timeScale = 1;
    bool operator==(const RunFrame&) const = default;
};

/// Something the player did outside the truck's controls that decides the run, with the frame
/// (from 0, the gameplay scene's first) before which it took effect.
struct RunEvent {
    enum class Kind : std::uint8_t { ObjectiveClosed = 1 };
    std::uint32_t frame = 0;
    Kind kind = Kind::ObjectiveClosed;
    bool operator==(const RunEvent&) const = default;
};

/// How the run ended, for a replay to check itself against.
struct RunEnd {
    RunOutcome outcome = RunOutcome::Unfinished;
    float timeLeft = 0;           // the countdown's remaining sixtieths when the result came
    std::uint32_t frames = 0;     // gameplay frames up to and including the one of the result
    TruckPose pose;               // the truck then
    std::uint64_t truckHash = 0;  // BodyStateHash of the truck's body then
    bool operator==(const RunEnd&) const = default;
};

/// Everything that decides one mission run, and a light track of the truck for a ghost. A run is
/// its inputs: the level, the vehicle, the seed the mission's randomness started from, each
/// frame's time, the player's mission events and the control the truck used on each fixed step.
/// Controls are kept as the codec stores them (RunRecording::Quantized), and the live truck drives
/// on exactly those values, so nothing is lost between a run and its replay.
class RunRecording {
public:
    /// A pose every this many fixed steps (0.1 s at 0.02 s a step).
    static constexpr int kPoseEverySteps = 5;
    /// Seconds of one fixed step, as the recording counts them.
    static constexpr double kStepSeconds = 0.02;

    int level = 0;              // index into the level table, from 0
    std::string vehicle;        // the name of the level's vehicle object
    int controlMode = 0;        // the control scheme in use (touch buttons, wheel, tilt)
    std::uint64_t seed = 0;     // the mission's random seed
    std::uint64_t content = 0;  // a fingerprint of the level and vehicle set it was made on

    std::vector<RunFrame> frames;
    std::vector<RunEvent> events;
    std::vector<TruckControl> controls;  // one per fixed step, from the scene's first
    /// Fixed step at which the countdown started (the objective closed); -1 when it never did.
    std::int64_t startStep = -1;
    /// Poses after fixed steps 0, kPoseEverySteps, 2 * kPoseEverySteps ... (the first is the
    /// truck's placement before the first step).
    std::vector<TruckPose> poses;
    RunEnd end;

    bool operator==(const RunRecording&) const = default;

    /// A control as the recording keeps it: pedals in 1/255, steering in 1/32767, the rest
    /// brought into range. Quantized(Quantized(c)) == Quantized(c).
    static TruckControl Quantized(const TruckControl& control);

    /// Seconds of game time the countdown ran in this run (from the objective closing to the
    /// last recorded step), 0 when it never started.
    double missionSeconds() const;
    /// The truck's pose `secondsSinceStart` of game time after the countdown started,
    /// interpolated between recorded poses (linearly for the position, spherically for the
    /// rotation); before the start the first pose, past the end the last. The placement at rest
    /// when there is no pose.
    TruckPose PoseAt(double secondsSinceStart) const;
    /// Whether the run was won (the only runs kept as a level's best).
    bool won() const { return end.outcome == RunOutcome::Completed; }
    /// The game seconds the run took from the countdown's start to its result (the ranking of
    /// best runs: shorter is better).
    double secondsTaken() const;
};

}  // namespace lockhaul
