#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"
#include "platform/vehicle/truck_control.hpp"
#include "platform/vehicle/vehicle_wheel.hpp"

class btRaycastVehicle;

namespace lockhaul {

class DrivingControls;
class VehicleControlTap;

/// A wheeled vehicle on the Rigidbody of its object: a Bullet raycast vehicle whose wheels are
/// suspension rays with tyre friction. Every fixed step it turns `control` into engine force,
/// brakes and a steering angle; after every frame it puts each wheel's model where the wheel is.
///
/// Driving rules: the brake pedal held at (almost) a standstill drives backwards, the throttle
/// held while rolling backwards brakes first; the steering eases towards the asked angle and back
/// to the centre when let go, with less lock at speed. Without any pedal the vehicle rolls out
/// and, once slow, is held by the brakes, so it comes to rest and sleeps without creeping.
///
/// All tuning comes from the fields (the vehicle's template).
class Vehicle : public Component {
public:
    std::vector<VehicleWheel> wheels;

    /// Engine force at full throttle, newtons, shared by the driven wheels.
    float maxEngineForce = 24000;
    /// Engine force backwards at a full brake pedal from a standstill, newtons.
    float maxReverseForce = 12000;
    /// Brake force per wheel at a full pedal, newtons.
    float maxBrakeForce = 9000;
    /// Brake force per handbraked wheel, newtons.
    float handbrakeForce = 14000;
    /// Brake force per wheel that holds the vehicle once slow without pedals, newtons.
    float holdBrakeForce = 9000;
    /// Rolling resistance per wheel while coasting, newtons.
    float rollingResistance = 250;
    /// Top speed forwards and backwards, m/s.
    float maxSpeed = 22;
    float maxReverseSpeed = 6;
    /// Steering lock of the steered wheels at low speed, degrees.
    float maxSteerAngle = 32;
    /// Lock left at `maxSpeed`, as a fraction of `maxSteerAngle`.
    float steerAtTopSpeed = 0.35f;
    /// How fast the steering turns towards the asked angle and back to the centre, degrees/s.
    float steerSpeed = 70;
    float steerReturnSpeed = 110;

    /// Suspension: rest length (m), stiffness and damping (per kilogram of the body, Bullet's
    /// units), travel (cm) and the largest force per wheel (N).
    float suspensionRestLength = 0.55f;
    float suspensionStiffness = 22;
    float suspensionCompression = 3.2f;
    float suspensionRelaxation = 3.8f;
    float maxSuspensionTravelCm = 35;
    float maxSuspensionForce = 200000;
    /// Tyre grip (higher holds better before sliding).
    float frictionSlip = 2.6f;
    /// How much the tyres' side forces roll the body (0 none, 1 full): low keeps it upright.
    float rollInfluence = 0.08f;

    /// The driver's eyes, metres along the vehicle's own axes: where the cab view is taken from.
    Vec3 cabView{-0.5f, 2.9f, 3.4f};

    /// Read from the player's inputs every frame (keyboard, gamepad, the driving controls, the
    /// automation driver); false leaves `control` to code.
    bool playerInput = true;
    /// The inputs in use.
    TruckControl control;

    Vehicle();
    ~Vehicle() override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    /// Lets `tap` see and replace `control` on every fixed step (null: none). Not owned; whoever
    /// sets it clears it before it goes.
    void SetControlTap(VehicleControlTap* tap) { controlTap_ = tap; }
    VehicleControlTap* controlTap() const { return controlTap_; }

    /// Speed along the vehicle's forward axis, m/s (negative backwards); 0 before the first step.
    float forwardSpeed() const;
    /// The steered wheels' current angle, degrees (positive to the right).
    float steerAngle() const { return steerAngle_; }
    /// The steering lock at `speed` (m/s, either way), degrees: `maxSteerAngle` at a standstill,
    /// eased down to `steerAtTopSpeed` of it at `maxSpeed` and beyond.
    float SteeringLock(float speed) const;
    /// Whether the wheel touches the ground as of the last step; false for a bad index.
    bool WheelOnGround(int index) const;
    /// Whether the Bullet vehicle is built (the object active with an enabled Rigidbody).
    bool ready() const;
    /// The Bullet vehicle while built, else null: its wheels carry the tuning and this step's
    /// engine force, brake and steering (the level bench drives a bare copy with them).
    const btRaycastVehicle* bulletVehicle() const;

private:
    struct Impl;
    void Build();
    void TearDown();
    void Drive(float stepSeconds);
    void EaseSteering(float stepSeconds, float speed);
    void Rest(bool idle, float stepSeconds);
    void PlaceWheelModels();

    std::unique_ptr<Impl> impl_;
    float steerAngle_ = 0;
    Ref<DrivingControls> controls_;
    VehicleControlTap* controlTap_ = nullptr;
};

}  // namespace lockhaul
