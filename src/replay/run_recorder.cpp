/*
 * Collects a run's frames, events, controls and poses into one recording, and hands back the
 * rounded frame time and quantized control so that the live run can use exactly what was stored.
 * Begin comes first and Reserve after it, because Begin replaces the vectors along with any room
 * made in them. Finish, or too many frames or steps, closes the recording; Frame and Step then
 * still return rounded values but store nothing.
 */
#include "replay/run_recorder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/log.hpp"
#include "replay/run_codec.hpp"

namespace lockhaul {

void RunRecorder::Begin(RunRecording heading) {
    run_ = std::move(heading);
    run_.frames.clear();
    run_.events.clear();
    run_.controls.clear();
    run_.poses.clear();
    run_.startStep = -1;
    run_.end = RunEnd{};
    finished_ = false;
    gaveUp_ = false;
}

void RunRecorder::Reserve(std::size_t frames, std::size_t steps) {
    run_.frames.reserve(frames);
    run_.controls.reserve(steps);
    // Poses fall on steps 0, 5, 10 and so on, so 11 steps need 11 / 5 + 1 = 3 of them.
    run_.poses.reserve(steps / RunRecording::kPoseEverySteps + 1);
}

double RunRecorder::Frame(double seconds, float timeScale) {
    // NaN and infinity count as 0; the cap of 60 s gives at most 60,000,000 microseconds, which
    // fits 32 bits.
    const double clean = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxFrameSeconds) : 0;
    const auto micros = static_cast<std::uint32_t>(std::llround(clean * 1e6));
    if (!finished_) {
        if (run_.frames.size() >= RunCodec::kMaxFrames) {
            GiveUp("frames");
        } else {
            run_.frames.push_back({micros, timeScale});
        }
    }
    return micros / 1e6;
}

void RunRecorder::Event(RunEvent::Kind kind, std::uint32_t frame) {
    // Events past the limit are dropped without closing the recording.
    if (!finished_ && run_.events.size() < RunCodec::kMaxEvents) {
        run_.events.push_back({frame, kind});
    }
}

TruckControl RunRecorder::Step(const TruckControl& control, const TruckPose& pose) {
    const TruckControl kept = RunRecording::Quantized(control);
    if (finished_) {
        return kept;
    }
    if (run_.controls.size() >= RunCodec::kMaxSteps) {
        GiveUp("fixed steps");
        return kept;
    }
    if (run_.controls.size() % RunRecording::kPoseEverySteps == 0) {
        // The same rotation with w >= 0, so that the kept track never flips sign.
        run_.poses.push_back({pose.position, pose.rotation.w < 0 ? -pose.rotation : pose.rotation});
    }
    run_.controls.push_back(kept);
    return kept;
}

void RunRecorder::GiveUp(const char* what) {
    // A run this long is one left standing; keeping it would make a recording no game reads.
    Log::Info(std::string("This run is too long to record (") + what + "); it is not kept");
    // This also makes a later Finish return early, so the end stays Unfinished.
    finished_ = true;
    gaveUp_ = true;
}

void RunRecorder::Finish(const RunEnd& end) {
    if (finished_) {
        return;
    }
    run_.end = end;
    // The recorder's own count replaces the caller's.
    run_.end.frames = frames();
    finished_ = true;
}

}  // namespace lockhaul
