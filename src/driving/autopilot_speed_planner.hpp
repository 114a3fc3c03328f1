#pragma once

#include "platform/vehicle/truck_control.hpp"

namespace lockhaul {

class AutopilotRoute;

/// How fast the mission autopilot may go where it is, and the pedals that get it there gently:
/// the cruise, less before turns and junctions on the route, gates, the parking zone and while
/// the wheels are turned, so that loose crates ride on friction alone.
class AutopilotSpeedPlanner {
public:
    /// The autopilot's tuning, speeds in m/s and accelerations in m/s².
    struct Tuning {
        float cruiseSpeed;
        float cornerSpeed;
        float junctionSpeed;
        float gateSpeed;
        float parkingSpeed;
        float braking;
        float maxThrottle;
        float maxAccel;
        float maxDecel;
        float maxSideways;
    };
    /// What the vehicle's engine and brakes can do to it, m/s² at a full pedal.
    struct Reach {
        float engineAccel;
        float brakeAccel;
    };

    explicit AutopilotSpeedPlanner(const Tuning& tuning) : tuning_(tuning) {}

    /// The fastest speed from which braking at `decel` over `room` metres gets down to `exit`.
    static float EntrySpeed(float exit, float room, float decel);

    /// The cruise, less before the turns and junctions ahead of `here` on `route`. The wheels
    /// aim `aimAhead` metres ahead, and turn no tighter than an arc of `tightestRadius` metres.
    float AlongRoute(const AutopilotRoute& route, float here, float aimAhead,
                     float tightestRadius) const;
    /// The speed for a gate `distance` metres from the rear axles.
    float ForGate(float distance) const;
    /// `wanted`, less while nearing the zone's centre `left` metres on; on the final stretch
    /// (every checkpoint passed) it comes to rest there.
    float NearingZone(float wanted, float left, bool finalStretch) const;
    /// `wanted`, less while the wheels are turned `steerDegrees` on a `wheelBase` metres long.
    float WhileTurning(float wanted, float wheelBase, float steerDegrees) const;
    /// The share of gravity against a truck whose forward axis rises `forwardRise` per metre, m/s².
    static float Uphill(float forwardRise);
    /// The pedals of `control` for `wanted` at `speed`; `uphill` is the share of gravity
    /// against the truck, m/s². The steering is left as it is.
    void Pedals(float wanted, float speed, float uphill, const Reach& reach,
                TruckControl& control) const;

private:
    Tuning tuning_;
};

}  // namespace lockhaul
