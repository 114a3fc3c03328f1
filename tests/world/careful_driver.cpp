#include "world/careful_driver.hpp"

#include <algorithm>
#include <cmath>

namespace lockhaul::testing {
namespace {

// The player keeps this far right of the line between two checkpoints: the middle of the
// right-hand lane of an 8-metre road.
constexpr float kLaneOffset = 2.0f;
// Shorter stretches lead through a gate into a bay or a yard: driven down the middle.
constexpr float kShortStretch = 30.0f;
// The speeds aimed at stay this far under the limits, m/s: a pedal held for one decision
// changes the speed by a few tenths.
constexpr float kSpeedMargin = 0.6f;
constexpr float kTurnMargin = 0.8f;
// Faster than this under the turn speed, m/s, the steering buttons are only tapped.
constexpr float kTapMargin = 0.3f;
// A turn this sharp ahead (radians to turn towards the lane) is taken at turn speed.
constexpr float kSharpTurn = 0.17f;
// The slowing a player plans for by tapping the brake, m/s².
constexpr float kEasing = 1.0f;
// Turn speed is reached this far before a checkpoint's centre, metres: the next one shows when
// the nose enters the checkpoint, and the turn starts there.
constexpr float kCheckpointReach = 12.0f;
// Speed through a barrier gate, m/s, reached this far before it, metres.
constexpr float kGateSpeed = 6.0f;
constexpr float kGateReach = 12.0f;
constexpr float kGateSight = 60.0f;
// Rolling into the bay, m/s, and how close to its centre the player stops, metres.
constexpr float kParkingSpeed = 3.0f;
constexpr float kParkedWithin = 1.0f;
// The look along the lane: metres ahead, more at speed.
constexpr float kLookNear = 8.0f;
constexpr float kLookFar = 16.0f;
constexpr float kLookPerSpeed = 0.6f;
// Steering: the turn the player expects to make before the wheels come back (seconds of the
// current turning), and how small a difference is let be (radians).
constexpr float kSteerLead = 0.4f;
constexpr float kSteerDeadband = 0.045f;
// The wheels as the player knows them from the buttons held, in decisions of holding: a
// button held one decision turns them about 7 degrees, full lock is about four and a half, and
// letting go brings them back about one and a half a decision. Beyond about 8 degrees the
// vehicle is turning.
constexpr float kFullLock = 4.5f;
constexpr float kReturnSteps = 1.5f;
constexpr float kWheelsTurned = 1.2f;
// What moves in front: seen this far ahead in a corridor this wide each side of the path,
// metres; the nose this far ahead of the vehicle's middle; kept this far from it.
constexpr float kSight = 40.0f;
constexpr float kCorridor = 2.6f;
constexpr float kNarrowCorridor = 1.6f;
constexpr float kNose = 5.0f;
constexpr float kKeepClear = 6.0f;
constexpr float kStopping = 2.0f;  // m/s² planned to stop short of it
// Wedged: standing this long with the gas pressed. Blocked: standing this long with something
// in the way; after the first span only what is straight ahead counts, after the second the
// player backs off to let it pass.
constexpr float kStuckSeconds = 2.0f;
constexpr float kBlockedNarrowSeconds = 4.0f;
constexpr float kBlockedBackSeconds = 10.0f;
// Edging past what stands at the side: for this long, at this speed (m/s).
constexpr float kNarrowSeconds = 6.0f;
constexpr float kCreepSpeed = 1.5f;
constexpr float kBackOutSeconds = 2.5f;
constexpr float kBackOutSpeed = 2.5f;
// With cargo aboard the brake is tapped once in this many decisions.
constexpr int kCargoBrakeEvery = 3;
// The brake pedal drives backwards at a standstill: it is let go below this speed, m/s, where
// the vehicle holds itself without pedals.
constexpr float kHoldSpeed = 1.0f;

glm::vec2 Flat(const Vec3& v) {
    return {v.x, v.z};
}

int Sign(float value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Radians from `forward` to `towards` on the ground, positive to the right.
float AngleTo(const DriverView& view, const glm::vec2& towards) {
    return std::atan2(glm::dot(towards, Flat(view.right)), glm::dot(towards, Flat(view.forward)));
}

}  // namespace

TouchInput CarefulDriver::Decide(const DriverView& view) {
    Remember(view);
    const Aim aim = Look(view);
    float clear = 0;
    const float wanted = WantedSpeed(view, aim, clear);
    TouchInput out;
    if (!BackingOut(view, aim, wanted, clear, out)) {
        out.steer = Steer(view, aim);
        out.throttle = Pedal(view, wanted);
    }
    lastSteer_ = out.steer;
    lastThrottle_ = out.throttle;
    return out;
}

void CarefulDriver::Remember(const DriverView& view) {
    if (!started_) {
        passed_ = view.position;
        lastForward_ = view.forward;
        started_ = true;
    }
    // A new checkpoint shows once the previous one is driven through: that one is where the
    // stretch now driven begins.
    if (view.checkpointShown) {
        if (wasShown_ && glm::distance(Flat(view.checkpoint), Flat(shown_)) > 1.0f) {
            passed_ = shown_;
        }
        shown_ = view.checkpoint;
    } else if (wasShown_) {
        passed_ = shown_;
    }
    wasShown_ = view.checkpointShown;
    // How fast the view turns: the old heading seen from the new one.
    turnRate_ = -std::atan2(glm::dot(Flat(lastForward_), Flat(view.right)),
                            glm::dot(Flat(lastForward_), Flat(view.forward))) /
                kDecisionSeconds;
    lastForward_ = view.forward;
}

CarefulDriver::Aim CarefulDriver::Look(const DriverView& view) const {
    Aim aim;
    aim.final = !view.checkpointShown;
    const glm::vec2 from = Flat(passed_);
    const glm::vec2 to = Flat(aim.final ? view.destination : view.checkpoint);
    const glm::vec2 here = Flat(view.position);
    const float length = glm::length(to - from);
    const glm::vec2 along = length > 1.0f ? (to - from) / length : Flat(view.forward);
    // The right of a ground direction (x, z) is (z, -x): how the county's yaw turns.
    const glm::vec2 lane = !aim.final && length > kShortStretch
                               ? glm::vec2(along.y, -along.x) * kLaneOffset
                               : glm::vec2(0);
    const float at = glm::dot(here - from - lane, along);
    aim.toGo = (length > 1.0f ? length : glm::length(to - here)) - at;
    const float look =
        std::clamp(kLookNear + kLookPerSpeed * std::abs(view.speed), kLookNear, kLookFar);
    const glm::vec2 point = from + lane + along * (at + look);
    aim.point = Vec3(point.x, view.position.y, point.y);
    aim.error = AngleTo(view, point - here);
    return aim;
}

float CarefulDriver::WantedSpeed(const DriverView& view, const Aim& aim, float& clear) const {
    float wanted = (view.cargoAboard ? kCargoSpeed : kTopSpeed) - kSpeedMargin;
    const float turnSpeed = kTurnSpeed - kTurnMargin;
    // In a turn: the lane lies well to a side, or the wheels are still turned.
    if (std::abs(aim.error) > kSharpTurn || std::abs(wheelsFelt_) > kWheelsTurned) {
        wanted = std::min(wanted, turnSpeed);
    }
    if (!aim.final) {
        const float room = std::max(aim.toGo - kCheckpointReach, 0.0f);
        wanted = std::min(wanted, std::sqrt(turnSpeed * turnSpeed + 2 * kEasing * room));
    } else {
        const float room = std::max(aim.toGo - kParkedWithin, 0.0f);
        wanted = std::min({wanted, kParkingSpeed, std::sqrt(2 * kEasing * room)});
        if (aim.toGo < kParkedWithin) {
            wanted = 0;
        }
    }
    for (const Vec3& gate : view.gates) {
        const glm::vec2 to = Flat(gate) - Flat(view.position);
        const float distance = glm::length(to);
        if (distance < kGateSight && glm::dot(to, Flat(view.forward)) > 0) {
            const float room = std::max(distance - kGateReach, 0.0f);
            wanted = std::min(wanted, std::sqrt(kGateSpeed * kGateSpeed + 2 * kEasing * room));
        }
    }
    const glm::vec2 towards = Flat(aim.point) - Flat(view.position);
    const bool edging = narrowFor_ > 0;
    clear = ClearAhead(view, Vec3(towards.x, 0, towards.y), edging);
    if (edging) {
        wanted = std::min(wanted, kCreepSpeed);
    }
    return std::min(wanted, clear);
}

float CarefulDriver::ClearAhead(const DriverView& view, const Vec3& towards,
                                bool straightOnly) const {
    const glm::vec2 here = Flat(view.position);
    const glm::vec2 forward = glm::normalize(Flat(view.forward));
    const glm::vec2 aimed =
        glm::length(Flat(towards)) > 1e-3f ? glm::normalize(Flat(towards)) : forward;
    float limit = 1e9f;
    for (const Vec3& mover : view.movers) {
        const glm::vec2 offset = Flat(mover) - here;
        for (const glm::vec2& path : {forward, aimed}) {
            const float ahead = glm::dot(offset, path);
            const float aside = std::abs(offset.x * path.y - offset.y * path.x);
            const float width = straightOnly ? kNarrowCorridor : kCorridor;
            if (ahead > 0 && ahead < kSight && aside < width) {
                const float room = std::max(ahead - kNose - kKeepClear, 0.0f);
                limit = std::min(limit, std::sqrt(2 * kStopping * room));
            }
            if (straightOnly) {
                break;
            }
        }
    }
    return limit;
}

int CarefulDriver::Steer(const DriverView& view, const Aim& aim) {
    // Backing up, the wheels turn the nose the other way.
    const float error = view.speed < -0.3f ? -aim.error : aim.error;
    const float expected = error - turnRate_ * kSteerLead;
    int steer = std::abs(expected) > kSteerDeadband ? Sign(expected) : 0;
    // Above turn speed only taps: a button held longer would turn the wheels too far.
    if (view.speed > kTurnSpeed - kTapMargin && steer != 0 && steer == lastSteer_) {
        steer = 0;
    }
    // The wheels turn out about one step a decision while a button is held and come back about
    // one and a half steps when it is let go.
    if (steer != 0 && (steer == Sign(wheelsFelt_) || wheelsFelt_ == 0)) {
        wheelsFelt_ = std::clamp(wheelsFelt_ + static_cast<float>(steer), -kFullLock, kFullLock);
    } else {
        const float back = std::min(std::abs(wheelsFelt_), kReturnSteps);
        wheelsFelt_ -= static_cast<float>(Sign(wheelsFelt_)) * back;
    }
    return steer;
}

int CarefulDriver::Pedal(const DriverView& view, float wanted) {
    const float speed = view.speed;
    ++sinceBrakeTap_;
    const bool brakeNeeded = speed > kHoldSpeed && (wanted < 0.3f || speed - wanted > 0.6f);
    if (brakeNeeded) {
        if (!view.cargoAboard || sinceBrakeTap_ >= kCargoBrakeEvery) {
            sinceBrakeTap_ = 0;
            return -1;
        }
        return 0;
    }
    if (wanted >= 0.3f && wanted - speed > 0.15f) {
        return 1;
    }
    return 0;
}

bool CarefulDriver::BackingOut(const DriverView& view, const Aim& aim, float wanted, float clear,
                               TouchInput& out) {
    if (backingFor_ > 0) {
        backingFor_ -= kDecisionSeconds;
        out.throttle = view.speed > -kBackOutSpeed ? -1 : 0;
        out.steer = backSteer_;
        return true;
    }
    const bool standing = std::abs(view.speed) < 0.3f;
    stuckFor_ =
        standing && wanted > 1.0f && lastThrottle_ == 1 ? stuckFor_ + kDecisionSeconds : 0.0f;
    const bool blocked = standing && clear < 0.5f;
    blockedFor_ = blocked ? blockedFor_ + kDecisionSeconds : 0.0f;
    if (blocked) {
        waited_ += kDecisionSeconds;
    }
    narrowFor_ = std::max(narrowFor_ - kDecisionSeconds, 0.0f);
    if (blockedFor_ > kBlockedNarrowSeconds && narrowFor_ <= 0 &&
        blockedFor_ < kBlockedBackSeconds) {
        narrowFor_ = kNarrowSeconds;
    }
    if (stuckFor_ < kStuckSeconds && blockedFor_ < kBlockedBackSeconds) {
        return false;
    }
    // Wedged against a kerb or a corner: back up with the wheels the other way, so the nose
    // swings further round and the next try clears it. Blocked: back up straight.
    backSteer_ = stuckFor_ >= kStuckSeconds ? -Sign(aim.error) : 0;
    backingFor_ = kBackOutSeconds;
    stuckFor_ = 0;
    blockedFor_ = 0;
    ++backOuts_;
    out.throttle = -1;
    out.steer = backSteer_;
    return true;
}

}  // namespace lockhaul::testing
