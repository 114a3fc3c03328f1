#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/frame_clock.hpp"
#include "platform/engine/ref.hpp"
#include "platform/vehicle/vehicle_control_tap.hpp"
#include "replay/replay_session.hpp"
#include "replay/run_player.hpp"
#include "replay/run_recorder.hpp"
#include "replay/run_recording.hpp"

namespace lockhaul {

class Engine;
class Vehicle;

/// One gameplay scene's run, recorded or replayed. It keeps the scene's frame times (recorded
/// to the microsecond, or given back), the truck's control on each fixed step (kept, or given
/// back), the player's mission events and the end, and for a replay it judges the end against
/// the recording. Made when the scene's manager wakes, before the scene's first frame.
class GameplayRun : public FrameClock, public VehicleControlTap {
public:
    /// A run the player drives, recorded from `heading` (its seed; the level comes later).
    static std::unique_ptr<GameplayRun> Record(Engine& engine, RunRecording heading);
    /// A replay of `recorded`, which must outlive the run.
    static std::unique_ptr<GameplayRun> Replay(Engine& engine, const RunRecording& recorded);
    ~GameplayRun() override;
    GameplayRun(const GameplayRun&) = delete;
    GameplayRun& operator=(const GameplayRun&) = delete;

    /// The truck of the level is set up: from now on its control goes through this run. Returns
    /// false (logged) when a replay names another vehicle.
    bool AttachVehicle(Vehicle& vehicle);
    /// A recorded run is of `level`, played in control mode `controlMode` on content
    /// `content`; room is made for `expectedSeconds` of play.
    void NameLevel(int level, int controlMode, std::uint64_t content, double expectedSeconds);
    /// The player closed the objective: the countdown starts.
    void ObjectiveClosed();
    /// The mission's result came (the first one; later ones change nothing).
    void Outcome(RunOutcome outcome);

    double BeginFrame(Engine& engine, double measuredSeconds) override;
    void EndFrame(Engine& engine) override;
    TruckControl OnFixedStep(Vehicle& vehicle, const TruckControl& control) override;

    bool replay() const { return player_.has_value(); }
    /// Whether the run's engine is still the current one and still runs on this run's frames (a
    /// test's engine may go without its scene's manager saying goodbye).
    bool attached() const;
    /// The run as recorded so far (live), or the one replayed.
    const RunRecording& recording() const;
    /// A copy of the live run as it stands, its end taken now (Unfinished unless it has ended).
    RunRecording SnapshotNow() const;
    bool finished() const;
    double MissionSeconds() const;
    const ReplayVerdict& verdict() const { return verdict_; }

private:
    explicit GameplayRun(Engine& engine) : engine_(&engine) {}
    RunEnd EndNow(RunOutcome outcome) const;
    void Judge(const RunEnd& actual);
    // The frame a mission event counts before: this one while a frame runs, else the next.
    std::uint32_t EventFrame() const;

    Engine* engine_;  // compared, and followed only while attached
    std::optional<RunRecorder> recorder_;
    std::optional<RunPlayer> player_;
    Ref<Vehicle> vehicle_;
    std::uint32_t framesBegun_ = 0;
    bool inFrame_ = false;
    std::int64_t steps_ = 0;
    std::int64_t startStep_ = -1;
    RunOutcome outcome_ = RunOutcome::Unfinished;
    ReplayVerdict verdict_;
};

}  // namespace lockhaul
