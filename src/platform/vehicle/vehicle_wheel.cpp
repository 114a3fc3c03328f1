/*
 * Ties the wheel's fields to names in the engine's registry.
 */
#include "platform/vehicle/vehicle_wheel.hpp"

#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {

// The names are strings of their own, so renaming a member does not change the name it is
// registered under.
LOCKHAUL_RECORD(VehicleWheel, field("model", &VehicleWheel::model),
                field("position", &VehicleWheel::position), field("radius", &VehicleWheel::radius),
                field("steered", &VehicleWheel::steered), field("driven", &VehicleWheel::driven),
                field("handbrake", &VehicleWheel::handbrake));

}  // namespace lockhaul
