/*
 * Rounds controls to the steps a recording keeps, and reads times and poses back out of a finished
 * track. Time is counted in fixed steps from startStep, while poses are sampled more sparsely, so
 * PoseAt converts seconds to steps and then to a fractional pose index.
 */
#include "replay/run_recording.hpp"

#include <algorithm>
#include <cmath>

namespace lockhaul {
namespace {

float Steps(float value, float low, float high, float steps) {
    // A throttle of 0.5 becomes lround(127.5) = 128, kept as 128 / 255; rounding that again gives
    // 128.
    const float clean = std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
    return static_cast<float>(std::lround(clean * steps)) / steps;
}

}  // namespace

TruckControl RunRecording::Quantized(const TruckControl& control) {
    TruckControl out;
    out.throttle = Steps(control.throttle, 0, 1, 255);
    out.brake = Steps(control.brake, 0, 1, 255);
    out.steer = Steps(control.steer, -1, 1, 32767);
    out.handbrake = control.handbrake;
    return out;
}

double RunRecording::missionSeconds() const {
    if (startStep < 0) {
        return 0;
    }
    // With 350 controls and a start at step 100, 250 steps make 5 s.
    const auto steps = static_cast<std::int64_t>(controls.size()) - startStep;
    return std::max<std::int64_t>(steps, 0) * kStepSeconds;
}

double RunRecording::secondsTaken() const {
    return missionSeconds();
}

TruckPose RunRecording::PoseAt(double secondsSinceStart) const {
    if (poses.empty()) {
        return {};
    }
    const double start = startStep < 0 ? 0.0 : static_cast<double>(startStep);
    // With startStep 10, 0.25 s is 12.5 steps, so (10 + 12.5) / 5 = 4.5: halfway between poses 4
    // and 5.
    const double at = (start + secondsSinceStart / kStepSeconds) / kPoseEverySteps;
    // Written as a negation so that NaN also takes the first pose.
    if (!(at > 0)) {
        return {poses.front().position, glm::normalize(poses.front().rotation)};
    }
    const auto last = static_cast<double>(poses.size() - 1);
    // Past this check index + 1 is at most the last pose.
    if (at >= last) {
        return {poses.back().position, glm::normalize(poses.back().rotation)};
    }
    const auto index = static_cast<std::size_t>(at);
    const float t = static_cast<float>(at - static_cast<double>(index));
    const TruckPose& a = poses[index];
    const TruckPose& b = poses[index + 1];
    // Kept rotations are rounded, so not quite unit length.
    return {glm::mix(a.position, b.position, t),
            glm::normalize(glm::slerp(a.rotation, b.rotation, t))};
}

}  // namespace lockhaul
