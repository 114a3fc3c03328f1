#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driving/autopilot_route.hpp"
#include "driving/autopilot_stuck_monitor.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class AutopilotSpeedPlanner;
class BarrierController;
class Vehicle;

/// Drives the vehicle on its object through a mission: along the level's checkpoint chain (the
/// shown "CarArrowTarget" checkpoint and the ones after it) in the right-hand part of the road,
/// slowing for turns, gates and whatever moves in front of it, and stops in the parking zone. It
/// fills the vehicle's control the way the player's inputs do; disabled, it hands them back.
class MissionAutopilot : public Component {
public:
    /// Speed on the straight, m/s.
    float cruiseSpeed = 20;
    /// Least speed through a turn, m/s; the crates' grip decides above it.
    float cornerSpeed = 2.5f;
    /// Speed straight over a junction, m/s.
    float junctionSpeed = 13;
    /// Speed through a barrier gate, m/s.
    float gateSpeed = 8;
    /// Speed while entering the parking zone, m/s.
    float parkingSpeed = 4;
    /// Deceleration planned for when slowing down, m/s².
    float braking = 2.2f;
    /// Metres right of the road's centre line on the long stretches.
    float laneOffset = 1.2f;
    /// Largest throttle used.
    float maxThrottle = 1.0f;
    /// Largest speeding up and slowing down asked of the truck, m/s²: crates ride on friction.
    float maxAccel = 1.8f;
    float maxDecel = 3.0f;
    /// Largest sideways acceleration in turns, m/s²: loose crates slide beyond a little more.
    float maxSideways = 1.4f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Whether the truck stands in the parking zone with every checkpoint passed.
    bool parked() const { return parked_; }
    /// The speed asked for in the last frame, m/s.
    float wantedSpeed() const { return wanted_; }

private:
    // What it needs to know of the vehicle it drives, measured when it starts: the steering
    // geometry from the wheels, the nose from the solid boxes, the weight from the body.
    struct Shape {
        float rearAxle = -2.55f;  // the midpoint of the unsteered wheels, metres along forward
        float wheelBase = 5.55f;  // from there to the steered wheels, metres
        float front = 4.6f;       // where the obstacle rays start, metres along forward
        float halfWidth = 1.1f;   // the outer wheels, metres from the middle
        float mass = 8000;        // kilograms
    };
    Shape Measure(Vehicle& vehicle);
    Vehicle* Driven();
    // The steering towards `aim` on the ground at `height`, from the rear axles (pure pursuit);
    // `towards` is where that points.
    float Steer(const Vehicle& vehicle, const glm::vec2& aim, float height, float speed,
                Vec3& towards);
    float ObstacleLimit(const Vec3& towards, float speed, bool straightOnly);
    float GateLimit(const Vec3& rearAxle, const AutopilotSpeedPlanner& planner);

    bool started_ = false;
    bool parked_ = false;
    float wanted_ = 0;
    Shape shape_;
    AutopilotRoute route_;
    AutopilotStuckMonitor stuck_;
    // The gates on active objects, looked for again only when the engine's set of active
    // components changed since (gates come and go with their scene, not every frame).
    std::vector<BarrierController*> gates_;
    std::optional<uint64_t> gatesFoundAt_;
};

}  // namespace lockhaul
