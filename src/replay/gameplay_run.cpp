/*
 * Records a run of the game or plays one back, by standing in as the engine's frame clock and as
 * the vehicle's control tap. Record fills recorder_ and Replay fills player_, and the other
 * methods choose their path by which one is set. BeginFrame decides how long a frame lasts,
 * OnFixedStep which control the truck drives on, and Outcome or the last recorded frame closes the
 * run. A replay's end is then compared with the recorded one in Judge. AttachVehicle must be
 * called for steps to be counted.
 */
#include "replay/gameplay_run.hpp"

#include <algorithm>

#include "mission/game_manager.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/body_state_hash.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {
namespace {

// Frames a second and fixed steps a second the recording makes room for at the start.
constexpr double kExpectedFrameRate = 60;

TruckPose PoseOf(const Vehicle& vehicle) {
    const Transform& placement = vehicle.transform();
    return {placement.position(), placement.rotation()};
}

}  // namespace

std::unique_ptr<GameplayRun> GameplayRun::Record(Engine& engine, RunRecording heading) {
    std::unique_ptr<GameplayRun> run(new GameplayRun(engine));
    run->recorder_.emplace();
    run->recorder_->Begin(std::move(heading));
    // The engine is given a plain pointer, so the caller has to keep the returned run alive for as
    // long as it should be the clock; the destructor takes it out again.
    engine.SetFrameClock(run.get());
    return run;
}

void GameplayRun::NameLevel(int level, int controlMode, std::uint64_t content,
                            double expectedSeconds) {
    if (!recorder_) {
        return;
    }
    // The clamp bounds the memory set aside, whatever length is expected: 120 s makes room for
    // 7200 frames, and an hour is the most.
    const double seconds = std::clamp(expectedSeconds, 0.0, 3600.0);
    recorder_->NameLevel(level, controlMode, content);
    recorder_->Reserve(static_cast<std::size_t>(seconds * kExpectedFrameRate),
                       static_cast<std::size_t>(seconds / RunRecording::kStepSeconds));
}

std::unique_ptr<GameplayRun> GameplayRun::Replay(Engine& engine, const RunRecording& recorded) {
    std::unique_ptr<GameplayRun> run(new GameplayRun(engine));
    run->player_.emplace(recorded);
    engine.SetFrameClock(run.get());
    return run;
}

GameplayRun::~GameplayRun() {
    // The clock and the tap are cleared only if they are still this run, so one installed since is
    // left in place.
    if (attached()) {
        engine_->SetFrameClock(nullptr);
    }
    if (Vehicle* vehicle = vehicle_.Get(); vehicle && vehicle->controlTap() == this) {
        vehicle->SetControlTap(nullptr);
    }
}

bool GameplayRun::attached() const {
    // The order matters: engine_ is followed only once it is known to be the current engine, since
    // it may be gone by the time the run is destroyed.
    return Engine::HasCurrent() && &Engine::Current() == engine_ && engine_->frameClock() == this;
}

bool GameplayRun::AttachVehicle(Vehicle& vehicle) {
    vehicle_ = &vehicle;
    vehicle.SetControlTap(this);
    if (recorder_) {
        recorder_->NameVehicle(vehicle.gameObject().name());
        return true;
    }
    // The truck drives as recorded; the player's inputs are not read.
    vehicle.playerInput = false;
    const std::string& name = vehicle.gameObject().name();
    // A different truck is reported but stays attached, so the replay goes on and the caller
    // decides what to do with the false.
    if (name != player_->run().vehicle) {
        Log::Error("The replay drives the " + player_->run().vehicle + ", and this level has the " +
                   name + "; it will not play out as recorded");
        return false;
    }
    return true;
}

void GameplayRun::ObjectiveClosed() {
    // MissionSeconds counts from this step, in a recording and in a replay alike.
    startStep_ = steps_;
    if (recorder_ && !recorder_->finished()) {
        recorder_->Event(RunEvent::Kind::ObjectiveClosed, EventFrame());
        recorder_->MarkStart();
    }
}

std::uint32_t GameplayRun::EventFrame() const {
    // During a frame framesBegun_ already includes it. After five BeginFrame calls, an event
    // inside the fifth frame gets index 4, and one after its EndFrame gets 5.
    return inFrame_ ? framesBegun_ - 1 : framesBegun_;
}

double GameplayRun::BeginFrame(Engine& engine, double measuredSeconds) {
    if (framesBegun_ == 0) {
        // The scene's fixed steps fall on the same frames as in its recording, whatever the
        // frames before it carried over.
        engine.RestartFixedSteps();
    }
    const std::uint32_t frame = framesBegun_++;
    inFrame_ = true;
    if (recorder_) {
        return recorder_->Frame(measuredSeconds, engine.timeScale());
    }
    // Past the end of the recording the game runs on measured time.
    if (!player_->HasFrame(frame)) {
        return measuredSeconds;
    }
    // Events go out before the time scale is set, so the recorded scale holds even if starting the
    // mission changes it.
    player_->EventsBefore(frame, [this](RunEvent::Kind kind) {
        if (kind == RunEvent::Kind::ObjectiveClosed) {
            ObjectiveClosed();
            if (GameManager* manager = GameManager::Instance.Get()) {
                manager->StartMission();
            }
        }
    });
    const RunFrame& recorded = player_->FrameAt(frame);
    engine.SetTimeScale(recorded.timeScale);
    // Recorded frames are in whole microseconds: 16667 gives 0.016667 s.
    return recorded.micros / 1e6;
}

void GameplayRun::EndFrame(Engine& /*engine*/) {
    inFrame_ = false;
    // If an outcome has already been judged, the finished flag keeps this from judging again.
    if (player_ && !verdict_.finished && framesBegun_ == player_->run().frames.size()) {
        // The recording's frames are used up: the run ends here, with whatever result came.
        Judge(EndNow(outcome_));
    }
}

TruckControl GameplayRun::OnFixedStep(Vehicle& vehicle, const TruckControl& control) {
    ++steps_;
    if (recorder_) {
        // The pose is taken before this step's control is applied, so it shows where the truck
        // stood when the control was given. A replay ignores the control passed in.
        return recorder_->Step(control, PoseOf(vehicle));
    }
    return player_->Step();
}

void GameplayRun::Outcome(RunOutcome outcome) {
    // The first real outcome stands and later ones are dropped. In a replay already judged for
    // running out of frames, the outcome is kept but the verdict does not change.
    if (outcome_ != RunOutcome::Unfinished) {
        return;
    }
    outcome_ = outcome;
    if (recorder_) {
        recorder_->Finish(EndNow(outcome));
    } else if (!verdict_.finished) {
        Judge(EndNow(outcome));
    }
}

RunEnd GameplayRun::EndNow(RunOutcome outcome) const {
    RunEnd end;
    end.outcome = outcome;
    end.frames = framesBegun_;
    // With no timer or no vehicle, those fields keep the defaults of RunEnd.
    if (const Timer* timer = Timer::Instance.Get()) {
        end.timeLeft = timer->CurrentTime;
    }
    if (const Vehicle* vehicle = vehicle_.Get()) {
        end.pose = PoseOf(*vehicle);
        BodyStateHash hash;
        if (const Rigidbody* body = vehicle->gameObject().GetComponent<Rigidbody>()) {
            hash.Add(*body);
        }
        end.truckHash = hash.value();
    }
    return end;
}

void GameplayRun::Judge(const RunEnd& actual) {
    verdict_.finished = true;
    verdict_.mismatch = player_->Differences(actual);
    // The verdict rests on Differences alone. A hash mismatch by itself is logged as information
    // and leaves asRecorded true.
    verdict_.asRecorded = verdict_.mismatch.empty();
    verdict_.hashMatches = player_->HashMatches(actual);
    const RunRecording& run = player_->run();
    if (!verdict_.asRecorded) {
        // Levels count from zero, so level 0 is logged as level 1.
        Log::Error("The replay of level " + std::to_string(run.level + 1) +
                   " did not finish as recorded: " + verdict_.mismatch);
    } else if (!verdict_.hashMatches) {
        Log::Info("The replay of level " + std::to_string(run.level + 1) +
                  " finished as recorded, though the truck's state differs in its last bits");
    } else {
        Log::Info("The replay of level " + std::to_string(run.level + 1) + " finished as recorded");
    }
}

const RunRecording& GameplayRun::recording() const {
    return recorder_ ? recorder_->run() : player_->run();
}

RunRecording GameplayRun::SnapshotNow() const {
    RunRecording copy = recording();
    // An unfinished recording gets a provisional end in the copy alone, so recording can go on. A
    // finished recording, or the one being replayed, is copied with the end it has.
    if (recorder_ && !recorder_->finished()) {
        copy.end = EndNow(RunOutcome::Unfinished);
    }
    return copy;
}

bool GameplayRun::finished() const {
    return recorder_ ? recorder_->finished() : verdict_.finished;
}

double GameplayRun::MissionSeconds() const {
    // A negative startStep_ means the objective has not closed, and -1 tells that apart from a
    // mission of zero seconds. The time comes from fixed steps, so it does not depend on the frame
    // rate.
    if (startStep_ < 0) {
        return -1;
    }
    return static_cast<double>(steps_ - startStep_) * RunRecording::kStepSeconds;
}

}  // namespace lockhaul
