#pragma once

namespace lockhaul {

/// The vehicle package's process-wide settings: which steering input the driving controls use.
/// Both flags off means the left/right touch buttons. They live in memory only; the vehicle and
/// its controls read them every frame, so a change takes effect in the next frame.
class VehicleSettings {
public:
    /// The one settings object of the process.
    static VehicleSettings& Global();

    /// Steer by tilting the device (the accelerometer).
    bool useTiltSteering = false;
    /// Steer with the on-screen steering wheel.
    bool useSteeringWheel = false;
};

}  // namespace lockhaul
