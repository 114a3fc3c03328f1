#include "driving/mission_autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "mission/barrier_controller.hpp"
#include "mission/check_point_script.hpp"
#include "mission/parking_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/raycast_hit.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {
namespace {

constexpr const char* kTargetTag = "CarArrowTarget";
// Stretches shorter than this lead through a gate into a bay: driven on the centre line.
constexpr float kShortStretch = 30.0f;
// How far ahead turns are planned for, metres.
constexpr float kPlanAhead = 160.0f;
// The obstacle rays start this far ahead of the vehicle's nose, metres.
constexpr float kNoseMargin = 0.2f;
// How much further ahead it looks for oncoming traffic, metres, and how many seconds of an
// oncoming thing's approach it keeps free.
constexpr float kOncomingLook = 25.0f;
constexpr float kClosingSeconds = 2.0f;
// An obstacle is kept this far from the cab, metres.
constexpr float kKeepClear = 5.0f;
// Standing this long while meaning to drive counts as wedged, seconds.
constexpr float kStuckSeconds = 2.5f;
// Held up by something moving this long, it looks only straight ahead; this long, it backs off.
constexpr float kBlockedSeconds = 2.0f;
constexpr float kGiveWaySeconds = 6.0f;
constexpr float kSidesIgnoredSeconds = 5.0f;
// Speed while edging past something at the side, m/s.
constexpr float kCreepSpeed = 1.5f;
// How long it backs off once wedged, seconds.
constexpr float kBackOffSeconds = 2.5f;
// Parked when the truck is this close to the zone's centre, metres.
constexpr float kParkedWithin = 0.8f;

glm::vec2 Flat(const Vec3& v) {
    return {v.x, v.z};
}

float Length2(const glm::vec2& v) {
    return glm::length(v);
}

}  // namespace

MissionAutopilot::Shape MissionAutopilot::Measure(Vehicle& vehicle) {
    Shape shape;
    float steeredZ = 0, fixedZ = 0;
    int steered = 0, fixed = 0;
    float frontmostWheel = -1e9f, rearmostWheel = 1e9f, widest = 0, radius = 0;
    for (const VehicleWheel& wheel : vehicle.wheels) {
        (wheel.steered ? steeredZ : fixedZ) += wheel.position.z;
        ++(wheel.steered ? steered : fixed);
        frontmostWheel = std::max(frontmostWheel, wheel.position.z);
        rearmostWheel = std::min(rearmostWheel, wheel.position.z);
        widest = std::max(widest, std::abs(wheel.position.x));
        radius = std::max(radius, wheel.radius);
    }
    if (vehicle.wheels.empty()) {
        return shape;  // nothing to measure: the truck's own figures
    }
    shape.rearAxle = fixed > 0 ? fixedZ / static_cast<float>(fixed) : rearmostWheel;
    const float frontAxle = steered > 0 ? steeredZ / static_cast<float>(steered) : frontmostWheel;
    shape.wheelBase = std::max(frontAxle - shape.rearAxle, 1.0f);
    shape.halfWidth = widest;
    // The nose: the furthest solid box ahead, whatever piece of the model carries it.
    float nose = frontmostWheel + radius;
    const Transform& self = transform();
    for (BoxCollider* box : gameObject().GetComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger) {
            continue;
        }
        const Transform& piece = box->transform();
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 sign(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const Vec3 at = piece.TransformPoint(box->center + sign * box->size * 0.5f);
            nose = std::max(nose, self.InverseTransformPoint(at).z);
        }
    }
    shape.front = nose + kNoseMargin;
    if (Rigidbody* body = gameObject().GetComponent<Rigidbody>()) {
        shape.mass = std::max(body->mass, 1.0f);
    }
    return shape;
}

Vehicle* MissionAutopilot::Driven() {
    return gameObject().GetComponent<Vehicle>();
}

void MissionAutopilot::OnEnable() {
    if (Vehicle* vehicle = Driven()) {
        vehicle->playerInput = false;
    }
    started_ = false;
    parked_ = false;
}

void MissionAutopilot::OnDisable() {
    if (Vehicle* vehicle = Driven()) {
        vehicle->playerInput = true;
        vehicle->control = TruckControl{};
    }
}

void MissionAutopilot::Route() {
    std::vector<Vec3>& points = route_;
    points.clear();
    GameObject* target = Engine::Current().FindWithTag(kTargetTag);
    if (target != lastTarget_.Get()) {
        // The checkpoint just passed is where the current stretch begins.
        if (GameObject* passed = lastTarget_.Get()) {
            earlier_ = previous_;
            previous_ = passed->transform().position();
        }
        lastTarget_ = target;
    }
    auto add = [&points](const Vec3& p) {
        if (points.empty() || glm::distance(Flat(points.back()), Flat(p)) > 0.5f) {
            points.push_back(p);
        }
    };
    // The two checkpoints passed last keep the final stretch a line even once all are passed.
    add(earlier_);
    add(previous_);
    // The chain from the shown checkpoint on; a guard against a chain that loops.
    for (int guard = 0; target && guard < 64; ++guard) {
        add(target->transform().position());
        CheckPointScript* script = target->GetComponent<CheckPointScript>();
        target = script ? script->nextChk.Get() : nullptr;
    }
    if (!zone_) {
        zone_ = FindObjectOfType<ParkingHandler>();
    }
    if (ParkingHandler* zone = zone_.Get()) {
        add(zone->transform().position());
    }
    if (points.size() < 2) {
        points.insert(points.begin(), transform().TransformPoint(Vec3(0, 0, -10)));
    }
}

float MissionAutopilot::ObstacleLimit(const Vec3& towards, float speed, bool straightOnly) {
    PhysicsWorld& physics = PhysicsWorld::Current();
    QueryFilter filter;
    filter.ignore = &gameObject();
    const float front = shape_.front;
    const Vec3 from = transform().TransformPoint(Vec3(0, 1.2f, front));
    const float reach = speed * speed / (2 * braking) + kKeepClear + 8;
    // Ahead and where it aims it looks further, for what comes towards the truck.
    const float reachAhead = reach + kOncomingLook;
    float limit = 1e9f;
    // Ahead, where it aims, and a little to each side for what comes out of a side road.
    const Vec3 forward = transform().forward();
    // Straight ahead from both front corners too, for what stands half in the truck's way.
    const Vec3 directions[6] = {forward,
                                forward,
                                forward,
                                towards,
                                glm::angleAxis(glm::radians(20.0f), Vec3(0, 1, 0)) * forward,
                                glm::angleAxis(glm::radians(-20.0f), Vec3(0, 1, 0)) * forward};
    const Vec3 origins[6] = {from,
                             transform().TransformPoint(Vec3(-shape_.halfWidth, 1.2f, front)),
                             transform().TransformPoint(Vec3(shape_.halfWidth, 1.2f, front)),
                             from,
                             from,
                             from};
    const int count = straightOnly ? 3 : 6;
    for (int i = 0; i < count; ++i) {
        Vec3 dir = directions[i];
        dir.y = 0;
        if (glm::length(dir) < 1e-3f) {
            continue;
        }
        RaycastHit hit;
        // Only moving things (cars, walkers, loose crates) count: the road's surroundings are
        // steered around by the route.
        dir = glm::normalize(dir);
        const bool ahead = i < 4;
        if (physics.Raycast(origins[i], dir, ahead ? reachAhead : reach, hit, filter) &&
            hit.rigidbody) {
            // Something coming closer takes up the room it covers in a couple of seconds.
            const float closing =
                ahead ? std::max(-glm::dot(hit.rigidbody->velocity(), dir), 0.0f) : 0.0f;
            const float room =
                std::max(hit.distance - kKeepClear - closing * kClosingSeconds, 0.0f);
            limit = std::min(limit, std::sqrt(2 * braking * room));
        }
    }
    return limit;
}

float MissionAutopilot::GateLimit(const Vec3& rearAxle) {
    float limit = 1e9f;
    Engine::Current().FindObjectsOfType(gates_);
    for (BarrierController* gate : gates_) {
        const Vec3 local = transform().InverseTransformPoint(gate->transform().position());
        if (local.z < -6) {
            continue;  // behind
        }
        const float distance = glm::distance(Flat(rearAxle), Flat(gate->transform().position()));
        const float room = std::max(distance - 12.0f, 0.0f);
        limit = std::min(limit, std::sqrt(gateSpeed * gateSpeed + 2 * braking * room));
    }
    return limit;
}

void MissionAutopilot::Update() {
    Vehicle* vehicle = Driven();
    if (!vehicle) {
        return;
    }
    vehicle->playerInput = false;
    if (!started_) {
        previous_ = transform().position();
        earlier_ = previous_;
        shape_ = Measure(*vehicle);
        started_ = true;
    }
    const float rearAxle = shape_.rearAxle, wheelBase = shape_.wheelBase;
    Route();
    const std::vector<Vec3>& route = route_;
    const float speed = vehicle->forwardSpeed();
    TruckControl next;

    // The route as a line on the ground, moved right of the centre on the long stretches.
    const size_t n = route.size();
    std::vector<glm::vec2>& line = line_;
    std::vector<glm::vec2>& shift = shift_;
    line.assign(n, glm::vec2(0));
    shift.assign(n > 1 ? n - 1 : 0, glm::vec2(0));
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec2 d = Flat(route[i + 1]) - Flat(route[i]);
        const float len = Length2(d);
        const glm::vec2 dir = len > 1e-3f ? d / len : glm::vec2(0, 1);
        shift[i] = len > kShortStretch ? glm::vec2(dir.y, -dir.x) * laneOffset : glm::vec2(0);
    }
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 offset(0);
        if (i == 0 || i + 1 == n) {
            offset = shift.empty() ? glm::vec2(0) : shift[i == 0 ? 0 : i - 1];
        } else {
            const glm::vec2 a = shift[i - 1], b = shift[i];
            if (Length2(a) > 0 && Length2(b) > 0) {
                const float cosine = glm::dot(a, b) / (Length2(a) * Length2(b));
                offset = (a + b) / (1.0f + std::max(cosine, -0.5f));
            } else {
                offset = Length2(a) > 0 ? a : b;
            }
        }
        line[i] = Flat(route[i]) + offset;
    }
    // The last point is the zone's centre, exactly.
    line[n - 1] = Flat(route[n - 1]);

    const Vec3 rear3 = transform().TransformPoint(Vec3(0, 0, rearAxle));
    const glm::vec2 origin = Flat(transform().position());

    // Where on the line the truck is, as a distance along it.
    std::vector<float>& at = at_;
    at.assign(n, 0.0f);
    for (size_t i = 1; i < n; ++i) {
        at[i] = at[i - 1] + Length2(line[i] - line[i - 1]);
    }
    const float total = at[n - 1];
    float here = 0, best = 1e9f;
    for (size_t i = 0; i + 1 < n && i < 3; ++i) {
        const glm::vec2 d = line[i + 1] - line[i];
        const float len2 = glm::dot(d, d);
        const float t = len2 > 0 ? std::clamp(glm::dot(origin - line[i], d) / len2, 0.0f, 1.0f) : 0;
        const float dist = Length2(line[i] + d * t - origin);
        if (dist < best) {
            best = dist;
            here = at[i] + t * std::sqrt(len2);
        }
    }
    auto pointAt = [&](float s) {
        if (s >= total) {
            const glm::vec2 d = n > 1 ? line[n - 1] - line[n - 2] : glm::vec2(0, 1);
            const float len = Length2(d);
            return line[n - 1] + (len > 1e-3f ? d / len : glm::vec2(0)) * (s - total);
        }
        size_t i = 0;
        while (i + 2 < n && at[i + 1] < s) {
            ++i;
        }
        const float len = at[i + 1] - at[i];
        return line[i] + (line[i + 1] - line[i]) * (len > 0 ? (s - at[i]) / len : 0.0f);
    };

    // Steering: aim at a point ahead on the line, from the rear axles; never nearer than the
    // tightest turn, so the turn starts early enough for the long truck.
    const float ahead = std::clamp(8.0f + 0.5f * std::abs(speed), 10.0f, 18.0f);
    const glm::vec2 aim = pointAt(here + ahead);
    const Vec3 aim3(aim.x, rear3.y, aim.y);
    const Vec3 local = transform().InverseTransformPoint(aim3);
    const float reach =
        std::max(std::sqrt(local.x * local.x + (local.z - rearAxle) * (local.z - rearAxle)), 1.0f);
    const float alpha = std::atan2(local.x, local.z - rearAxle);
    const float wheel = glm::degrees(std::atan(2 * wheelBase * std::sin(alpha) / reach));
    next.steer = std::clamp(wheel / std::max(vehicle->SteeringLock(speed), 1.0f), -1.0f, 1.0f);

    // Speed: the cruise, less before turns, gates, moving things ahead and the zone.
    float wanted = cruiseSpeed;
    const float tightestRadius =
        wheelBase / std::tan(glm::radians(std::max(vehicle->maxSteerAngle, 5.0f)));
    for (size_t i = 1; i + 1 < n; ++i) {
        const float distance = at[i] - here;
        if (distance < -2 || distance > kPlanAhead) {
            continue;
        }
        const glm::vec2 d1 = line[i] - line[i - 1], d2 = line[i + 1] - line[i];
        if (Length2(d1) < 1e-3f || Length2(d2) < 1e-3f) {
            continue;
        }
        const float cosine = glm::dot(d1, d2) / (Length2(d1) * Length2(d2));
        const float turn = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
        if (turn < 8) {
            // Straight over a junction: slow enough to stop for a car coming out of the side.
            const float room = std::max(distance - 10.0f, 0.0f);
            wanted =
                std::min(wanted, std::sqrt(junctionSpeed * junctionSpeed + 2 * braking * room));
            continue;
        }
        // Through the turn no faster than the crates allow on the arc the wheels can make; the
        // turn starts about one aiming distance before the corner.
        const float radius = tightestRadius * 90.0f / turn;
        const float through = std::clamp(std::sqrt(maxSideways * radius),
                                         std::min(cornerSpeed, cruiseSpeed), cruiseSpeed);
        const float room = std::max(distance - ahead - 2.0f, 0.0f);
        wanted = std::min(wanted, std::sqrt(through * through + 2 * braking * room));
    }
    wanted = std::min(wanted, GateLimit(rear3));
    const float left = total - here;
    wanted = std::min(wanted, std::sqrt(parkingSpeed * parkingSpeed +
                                        2 * braking * std::max(left - 20.0f, 0.0f)));
    const bool lastStretch = Engine::Current().FindWithTag(kTargetTag) == nullptr;
    if (lastStretch) {
        wanted = std::min(wanted, std::sqrt(2 * 1.2f * std::max(left - 0.3f, 0.0f)));
    }
    const Vec3 towards = transform().TransformDirection(Vec3(local.x, 0, local.z - rearAxle));
    // Something moving stays in the way (a car waiting for the truck while the truck waits
    // for it): after a while only what stands straight ahead counts for a few seconds, and if
    // that stays, the truck backs off to let it pass.
    sidesIgnored_ = std::max(sidesIgnored_ - Time::deltaTime(), 0.0f);
    const float clear = ObstacleLimit(towards, speed, sidesIgnored_ > 0);
    wanted = std::min(wanted, clear);
    blockedFor_ = (clear < 0.5f && std::abs(speed) < 0.3f) ? blockedFor_ + Time::deltaTime() : 0.0f;
    if (sidesIgnored_ > 0) {
        wanted = std::min(wanted, kCreepSpeed);
    }
    if (blockedFor_ > kBlockedSeconds && sidesIgnored_ <= 0) {
        sidesIgnored_ = kSidesIgnoredSeconds;
    }
    if (blockedFor_ > kGiveWaySeconds) {
        blockedFor_ = 0;
        backingOff_ = kBackOffSeconds;
    }
    // Sideways pull on the crates: bounded by the turn the wheels make now.
    const float turning = std::tan(glm::radians(std::abs(vehicle->steerAngle())));
    if (turning > 1e-3f) {
        wanted = std::min(wanted, std::sqrt(maxSideways * wheelBase / turning));
    }

    parked_ = lastStretch && (left < kParkedWithin || here >= total);
    if (parked_) {
        wanted = 0;
    }
    wanted_ = wanted;

    // Wedged against something: back off a few metres with the wheels the other way, then go on.
    if (backingOff_ > 0) {
        backingOff_ -= Time::deltaTime();
        next.steer = -next.steer;
        next.brake = speed > -2.0f ? 0.6f : 0.0f;
        vehicle->control = next;
        return;
    }
    stuckFor_ = (wanted > 1.0f && std::abs(speed) < 0.3f) ? stuckFor_ + Time::deltaTime() : 0.0f;
    if (stuckFor_ > kStuckSeconds) {
        stuckFor_ = 0;
        backingOff_ = kBackOffSeconds;
    }

    // Pedals from the acceleration wanted: gentle both ways, so loose crates stay put. The
    // engine's pull and the brakes' grip are known from the vehicle; hills add their share.
    const float mass = shape_.mass;
    const float uphill = 9.81f * transform().forward().y;
    const float accel = std::clamp((wanted - speed) * 1.5f, -maxDecel, maxAccel);
    const float engineAccel = std::max(vehicle->maxEngineForce, 1.0f) / mass;
    const float brakeAccel =
        std::max(vehicle->maxBrakeForce * static_cast<float>(vehicle->wheels.size()), 1.0f) / mass;
    if (wanted < 0.2f) {
        if (speed > 0.3f) {
            next.brake = std::clamp(speed * 0.3f, 0.15f, 1.0f);
        } else {
            next.handbrake = true;
        }
    } else if (accel + uphill > 0.02f) {
        next.throttle = std::clamp((accel + uphill) / engineAccel + 0.04f, 0.0f, maxThrottle);
    } else if (accel < -0.3f && speed > 0.3f) {
        next.brake = std::clamp(-(accel + uphill) / brakeAccel, 0.02f, 1.0f);
    }
    vehicle->control = next;
}

LOCKHAUL_COMPONENT(MissionAutopilot, field("cruiseSpeed", &MissionAutopilot::cruiseSpeed),
                   field("cornerSpeed", &MissionAutopilot::cornerSpeed),
                   field("gateSpeed", &MissionAutopilot::gateSpeed),
                   field("junctionSpeed", &MissionAutopilot::junctionSpeed),
                   field("parkingSpeed", &MissionAutopilot::parkingSpeed),
                   field("braking", &MissionAutopilot::braking),
                   field("laneOffset", &MissionAutopilot::laneOffset),
                   field("maxThrottle", &MissionAutopilot::maxThrottle),
                   field("maxSideways", &MissionAutopilot::maxSideways),
                   field("maxAccel", &MissionAutopilot::maxAccel),
                   field("maxDecel", &MissionAutopilot::maxDecel));

}  // namespace lockhaul
