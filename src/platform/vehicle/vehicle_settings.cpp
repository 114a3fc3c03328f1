/*
 * Builds the shared settings on the first call and returns that same object afterwards.
 */
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {

VehicleSettings& VehicleSettings::Global() {
    static VehicleSettings settings;
    return settings;
}

}  // namespace lockhaul
