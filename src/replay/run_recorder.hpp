#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "replay/run_recording.hpp"

namespace lockhaul {

/// Builds the recording of a run the player drives: frame by frame and step by step, until the
/// result comes. Room for the expected length is made at the start, so a steady frame adds to
/// the recording without allocating.
class RunRecorder {
public:
    /// Starts afresh for `heading` (its seed, and whatever else it already names).
    void Begin(RunRecording heading);
    /// Makes room for `frames` frames and `steps` fixed steps in all.
    void Reserve(std::size_t frames, std::size_t steps);
    /// The run is of `level`, in control mode `controlMode`, on content `content`.
    void NameLevel(int level, int controlMode, std::uint64_t content) {
        run_.level = level;
        run_.controlMode = controlMode;
        run_.content = content;
    }

    /// The run drives this vehicle (named once the level has put it out).
    void NameVehicle(std::string name) { run_.vehicle = std::move(name); }
    /// A frame of `seconds` of real time is about to run at `timeScale`: the seconds it must run,
    /// rounded to the whole microseconds the recording keeps.
    double Frame(double seconds, float timeScale);
    /// The player did something that decides the run, taking effect before frame `frame`.
    void Event(RunEvent::Kind kind, std::uint32_t frame);
    /// A fixed step of the truck standing at `pose` drives on `control`: the control as kept,
    /// which the truck must use.
    TruckControl Step(const TruckControl& control, const TruckPose& pose);
    /// The countdown starts now, before the next step.
    void MarkStart() { run_.startStep = static_cast<std::int64_t>(run_.controls.size()); }
    /// The run is over as `end` says; later frames and steps are not kept.
    void Finish(const RunEnd& end);

    bool finished() const { return finished_; }
    /// Whether the run outgrew what a recording holds and was dropped.
    bool gaveUp() const { return gaveUp_; }
    std::uint32_t frames() const { return static_cast<std::uint32_t>(run_.frames.size()); }
    std::int64_t steps() const { return static_cast<std::int64_t>(run_.controls.size()); }
    const RunRecording& run() const { return run_; }

    /// The longest frame kept, seconds: a longer stall is kept as this (the engine caps a
    /// frame's game time far below it anyway).
    static constexpr double kMaxFrameSeconds = 60;

private:
    void GiveUp(const char* what);

    RunRecording run_;
    bool finished_ = false;
    bool gaveUp_ = false;
};

}  // namespace lockhaul
