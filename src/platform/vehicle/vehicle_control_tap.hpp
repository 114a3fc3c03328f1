#pragma once

#include "platform/vehicle/truck_control.hpp"

namespace lockhaul {

class Vehicle;

/// Sees, and may replace, the control a vehicle drives on at each fixed step: a recorder keeps
/// it, a replay gives back the recorded one.
class VehicleControlTap {
public:
    virtual ~VehicleControlTap() = default;
    /// Once per fixed step of the vehicle, before the control is applied: the control to drive
    /// on, given the one the inputs (or code) left in `vehicle.control`.
    virtual TruckControl OnFixedStep(Vehicle& vehicle, const TruckControl& control) = 0;
};

}  // namespace lockhaul
