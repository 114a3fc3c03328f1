#include "driving/autopilot_speed_planner.hpp"

#include <algorithm>
#include <cmath>

#include "driving/autopilot_route.hpp"
#include "platform/engine/math.hpp"
#include "platform/physics/physics_world.hpp"

namespace lockhaul {
namespace {

// How far ahead turns are planned for, metres.
constexpr float kPlanAhead = 160.0f;
// A corner this far behind still counts, metres: the truck is in it.
constexpr float kCornerBehind = 2.0f;
// Stretches shorter than this have no direction to turn from, metres.
constexpr float kNoLength = 1e-3f;
// A bend gentler than this is driven straight over, as a junction, degrees.
constexpr float kLeastTurn = 8.0f;
// The speed over a junction is reached this far before it, metres.
constexpr float kJunctionLead = 10.0f;
// A turn starts a couple of metres before the aiming point reaches the corner.
constexpr float kTurnLead = 2.0f;
// The wheels' tightest arc is for a quarter turn; gentler turns take a wider one, degrees.
constexpr float kQuarterTurn = 90.0f;
// The speed through a gate is reached this far before it, metres.
constexpr float kGateLead = 12.0f;
// The parking speed is reached this far before the zone's centre, metres.
constexpr float kZoneLead = 20.0f;
// On the final stretch it stops this short of the centre, braking this gently, m/s².
constexpr float kStopShort = 0.3f;
constexpr float kStopBraking = 1.2f;
// Turned less than this (the tangent of the wheels' angle), the wheels count as straight.
constexpr float kStraightWheels = 1e-3f;
// Acceleration asked per m/s short of the wanted speed, 1/s.
constexpr float kSpeedGain = 1.5f;
// Wanting less than this is wanting to stand, m/s; below the rolling speed it is held.
constexpr float kStandSpeed = 0.2f;
constexpr float kRollingSpeed = 0.3f;
// Braking to a stand: pedal per m/s of speed, between a gentle least and a full pedal.
constexpr float kStopPedalPerSpeed = 0.3f;
constexpr float kLeastStopPedal = 0.15f;
// Acceleration asked for below which the pedals are left alone, m/s²: more than this throttles,
// less than the negative of the braking threshold brakes.
constexpr float kThrottleThreshold = 0.02f;
constexpr float kBrakeThreshold = 0.3f;
// Throttle that only overcomes the drive line's losses, and the lightest brake used.
constexpr float kThrottleOffset = 0.04f;
constexpr float kLeastBrake = 0.02f;

}  // namespace

float AutopilotSpeedPlanner::EntrySpeed(float exit, float room, float decel) {
    return std::sqrt(exit * exit + 2 * decel * room);
}

float AutopilotSpeedPlanner::AlongRoute(const AutopilotRoute& route, float here, float aimAhead,
                                        float tightestRadius) const {
    const Tuning& t = tuning_;
    const std::vector<glm::vec2>& line = route.corners();
    const std::vector<float>& at = route.along();
    const size_t n = line.size();
    float wanted = t.cruiseSpeed;
    for (size_t i = 1; i + 1 < n; ++i) {
        const float distance = at[i] - here;
        if (distance < -kCornerBehind || distance > kPlanAhead) {
            continue;
        }
        const glm::vec2 d1 = line[i] - line[i - 1], d2 = line[i + 1] - line[i];
        if (glm::length(d1) < kNoLength || glm::length(d2) < kNoLength) {
            continue;
        }
        const float cosine = glm::dot(d1, d2) / (glm::length(d1) * glm::length(d2));
        const float turn = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
        if (turn < kLeastTurn) {
            // Straight over a junction: slow enough to stop for a car coming out of the side.
            const float room = std::max(distance - kJunctionLead, 0.0f);
            wanted = std::min(wanted, EntrySpeed(t.junctionSpeed, room, t.braking));
            continue;
        }
        // Through the turn no faster than the crates allow on the arc the wheels can make; the
        // turn starts about one aiming distance before the corner.
        const float radius = tightestRadius * kQuarterTurn / turn;
        const float through = std::clamp(std::sqrt(t.maxSideways * radius),
                                         std::min(t.cornerSpeed, t.cruiseSpeed), t.cruiseSpeed);
        const float room = std::max(distance - aimAhead - kTurnLead, 0.0f);
        wanted = std::min(wanted, EntrySpeed(through, room, t.braking));
    }
    return wanted;
}

float AutopilotSpeedPlanner::ForGate(float distance) const {
    return EntrySpeed(tuning_.gateSpeed, std::max(distance - kGateLead, 0.0f), tuning_.braking);
}

float AutopilotSpeedPlanner::NearingZone(float wanted, float left, bool finalStretch) const {
    wanted = std::min(wanted, EntrySpeed(tuning_.parkingSpeed, std::max(left - kZoneLead, 0.0f),
                                         tuning_.braking));
    if (finalStretch) {
        wanted = std::min(wanted, EntrySpeed(0, std::max(left - kStopShort, 0.0f), kStopBraking));
    }
    return wanted;
}

float AutopilotSpeedPlanner::WhileTurning(float wanted, float wheelBase, float steerDegrees) const {
    // Sideways pull on the crates: bounded by the turn the wheels make now.
    const float turning = std::tan(glm::radians(std::abs(steerDegrees)));
    if (turning > kStraightWheels) {
        wanted = std::min(wanted, std::sqrt(tuning_.maxSideways * wheelBase / turning));
    }
    return wanted;
}

void AutopilotSpeedPlanner::Pedals(float wanted, float speed, float uphill, const Reach& reach,
                                   TruckControl& control) const {
    // Gentle both ways, so loose crates stay put; hills add their share.
    const Tuning& t = tuning_;
    const float accel = std::clamp((wanted - speed) * kSpeedGain, -t.maxDecel, t.maxAccel);
    if (wanted < kStandSpeed) {
        if (speed > kRollingSpeed) {
            control.brake = std::clamp(speed * kStopPedalPerSpeed, kLeastStopPedal, 1.0f);
        } else {
            control.handbrake = true;
        }
    } else if (accel + uphill > kThrottleThreshold) {
        control.throttle =
            std::clamp((accel + uphill) / reach.engineAccel + kThrottleOffset, 0.0f, t.maxThrottle);
    } else if (accel < -kBrakeThreshold && speed > kRollingSpeed) {
        control.brake = std::clamp(-(accel + uphill) / reach.brakeAccel, kLeastBrake, 1.0f);
    }
}

float AutopilotSpeedPlanner::Uphill(float forwardRise) {
    return PhysicsWorld::kGravity * forwardRise;
}

}  // namespace lockhaul
