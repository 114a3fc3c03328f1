#include "driving/mission_autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "driving/autopilot_speed_planner.hpp"
#include "mission/barrier_controller.hpp"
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

// The obstacle rays start this far ahead of the vehicle's nose, metres, at this height.
constexpr float kNoseMargin = 0.2f;
constexpr float kRayHeight = 1.2f;
// How far ahead beyond its stopping distance and the room kept clear it looks, metres.
constexpr float kLookBeyond = 8.0f;
// How much further ahead it looks for oncoming traffic, metres, and how many seconds of an
// oncoming thing's approach it keeps free.
constexpr float kOncomingLook = 25.0f;
constexpr float kClosingSeconds = 2.0f;
// The side rays look this far to each side of straight ahead, degrees.
constexpr float kSideRayAngle = 20.0f;
// Shorter than this on the ground, a ray's direction is no direction.
constexpr float kNoDirection = 1e-3f;
// An obstacle is kept this far from the cab, metres.
constexpr float kKeepClear = 5.0f;
// A gate this far behind the truck's origin is passed, metres along forward.
constexpr float kGateBehind = -6.0f;
// It aims at a point this far ahead on the line plus a share of its speed (metres per m/s),
// within bounds that keep the long truck's turns early enough and smooth, metres.
constexpr float kAimBase = 8.0f;
constexpr float kAimPerSpeed = 0.5f;
constexpr float kNearestAim = 10.0f;
constexpr float kFurthestAim = 18.0f;
// The aiming point is never taken nearer than this to the rear axles, and the lock used to
// scale the steering never less than this, so a point right at the axles steers calmly.
constexpr float kLeastReach = 1.0f;
constexpr float kLeastLock = 1.0f;
// The tightest arc is worked out from a lock of at least this, degrees.
constexpr float kLeastLockForArc = 5.0f;
// Backing off: this much brake pedal (driving backwards) until this fast backwards, m/s.
constexpr float kBackOffPedal = 0.6f;
constexpr float kBackOffSpeed = -2.0f;
// Parked when the truck is this close to the zone's centre, metres.
constexpr float kParkedWithin = 0.8f;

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
        if (box->isTrigger()) {
            continue;
        }
        const Transform& piece = box->transform();
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 sign(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const Vec3 at = piece.TransformPoint(box->center() + sign * box->size() * 0.5f);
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

float MissionAutopilot::ObstacleLimit(const Vec3& towards, float speed, bool straightOnly) {
    PhysicsWorld& physics = PhysicsWorld::Current();
    QueryFilter filter;
    filter.ignore = &gameObject();
    const float front = shape_.front;
    const Vec3 from = transform().TransformPoint(Vec3(0, kRayHeight, front));
    const float reach = speed * speed / (2 * braking) + kKeepClear + kLookBeyond;
    // Ahead and where it aims it looks further, for what comes towards the truck.
    const float reachAhead = reach + kOncomingLook;
    float limit = 1e9f;
    // Ahead, where it aims, and a little to each side for what comes out of a side road.
    const Vec3 forward = transform().forward();
    // Straight ahead from both front corners too, for what stands half in the truck's way.
    const Vec3 directions[6] = {
        forward,
        forward,
        forward,
        towards,
        glm::angleAxis(glm::radians(kSideRayAngle), Vec3(0, 1, 0)) * forward,
        glm::angleAxis(glm::radians(-kSideRayAngle), Vec3(0, 1, 0)) * forward};
    const Vec3 origins[6] = {from,
                             transform().TransformPoint(Vec3(-shape_.halfWidth, kRayHeight, front)),
                             transform().TransformPoint(Vec3(shape_.halfWidth, kRayHeight, front)),
                             from,
                             from,
                             from};
    const int count = straightOnly ? 3 : 6;
    for (int i = 0; i < count; ++i) {
        Vec3 dir = directions[i];
        dir.y = 0;
        if (glm::length(dir) < kNoDirection) {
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
            limit = std::min(limit, AutopilotSpeedPlanner::EntrySpeed(0, room, braking));
        }
    }
    return limit;
}

float MissionAutopilot::GateLimit(const Vec3& rearAxle, const AutopilotSpeedPlanner& planner) {
    float limit = 1e9f;
    Engine& engine = Engine::Current();
    if (gatesFoundAt_ != engine.activeComponentChanges()) {
        engine.FindObjectsOfType(gates_);
        gatesFoundAt_ = engine.activeComponentChanges();
    }
    for (BarrierController* gate : gates_) {
        const Vec3 local = transform().InverseTransformPoint(gate->transform().position());
        if (local.z < kGateBehind) {
            continue;
        }
        const Vec3 at = gate->transform().position();
        const float distance =
            glm::distance(AutopilotRoute::Flat(rearAxle), AutopilotRoute::Flat(at));
        limit = std::min(limit, planner.ForGate(distance));
    }
    return limit;
}

float MissionAutopilot::Steer(const Vehicle& vehicle, const glm::vec2& aim, float height,
                              float speed, Vec3& towards) {
    const float rearAxle = shape_.rearAxle;
    const Vec3 local = transform().InverseTransformPoint(Vec3(aim.x, height, aim.y));
    const float reach = std::max(
        std::sqrt(local.x * local.x + (local.z - rearAxle) * (local.z - rearAxle)), kLeastReach);
    const float alpha = std::atan2(local.x, local.z - rearAxle);
    const float wheel = glm::degrees(std::atan(2 * shape_.wheelBase * std::sin(alpha) / reach));
    towards = transform().TransformDirection(Vec3(local.x, 0, local.z - rearAxle));
    return std::clamp(wheel / std::max(vehicle.SteeringLock(speed), kLeastLock), -1.0f, 1.0f);
}

void MissionAutopilot::Update() {
    Vehicle* vehicle = Driven();
    if (!vehicle) {
        return;
    }
    vehicle->playerInput = false;
    if (!started_) {
        route_.Start(transform().position());
        shape_ = Measure(*vehicle);
        started_ = true;
    }
    const float wheelBase = shape_.wheelBase;
    route_.Lay(transform(), laneOffset);
    const float speed = vehicle->forwardSpeed();
    const float dt = Time::deltaTime();
    const AutopilotSpeedPlanner planner({cruiseSpeed, cornerSpeed, junctionSpeed, gateSpeed,
                                         parkingSpeed, braking, maxThrottle, maxAccel, maxDecel,
                                         maxSideways});
    TruckControl next;

    const Vec3 rear3 = transform().TransformPoint(Vec3(0, 0, shape_.rearAxle));
    const float here = route_.Locate(AutopilotRoute::Flat(transform().position()));
    const float total = route_.length();

    // Steering: aim at a point ahead on the line; never nearer than the tightest turn, so the
    // turn starts early enough for the long truck.
    const float ahead =
        std::clamp(kAimBase + kAimPerSpeed * std::abs(speed), kNearestAim, kFurthestAim);
    Vec3 towards;
    next.steer = Steer(*vehicle, route_.PointAt(here + ahead), rear3.y, speed, towards);

    // Speed: the cruise, less before turns, gates, moving things ahead and the zone.
    const float tightestRadius =
        wheelBase / std::tan(glm::radians(std::max(vehicle->maxSteerAngle, kLeastLockForArc)));
    float wanted = planner.AlongRoute(route_, here, ahead, tightestRadius);
    wanted = std::min(wanted, GateLimit(rear3, planner));
    const float left = total - here;
    const bool lastStretch = route_.finalStretch();
    wanted = planner.NearingZone(wanted, left, lastStretch);
    stuck_.Tick(dt);
    const float clear = ObstacleLimit(towards, speed, stuck_.straightAheadOnly());
    wanted = std::min(wanted, clear);
    wanted = std::min(wanted, stuck_.WayAhead(clear, speed, dt));
    wanted = planner.WhileTurning(wanted, wheelBase, vehicle->steerAngle());

    parked_ = lastStretch && (left < kParkedWithin || here >= total);
    if (parked_) {
        wanted = 0;
    }
    wanted_ = wanted;

    // Wedged against something: back off a few metres with the wheels the other way, then go on.
    if (stuck_.BackingOff(dt)) {
        next.steer = -next.steer;
        next.brake = speed > kBackOffSpeed ? kBackOffPedal : 0.0f;
        vehicle->control = next;
        return;
    }
    stuck_.Progress(wanted, speed, dt);

    // Pedals from the acceleration wanted; the engine's pull and the brakes' grip are known
    // from the vehicle.
    const float mass = shape_.mass;
    const AutopilotSpeedPlanner::Reach reach{
        std::max(vehicle->maxEngineForce, 1.0f) / mass,
        std::max(vehicle->maxBrakeForce * static_cast<float>(vehicle->wheels.size()), 1.0f) / mass};
    planner.Pedals(wanted, speed, AutopilotSpeedPlanner::Uphill(transform().forward().y), reach,
                   next);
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
