// The automation driver's vehicle commands: `drive THROTTLE STEER` and `driving`.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/command_registry.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {
namespace {

// A number from -1 to 1 written in full, or false.
bool Unit(const std::string& text, float& out) {
    // strtof stops at the first character it cannot use, so comparing end with the end of the text
    // refuses "0.5x". Empty text would pass that comparison and needs its own check, as does NaN,
    // which is neither below -1 nor above 1. On failure `out` keeps its value.
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < -1 ||
        value > 1) {
        return false;
    }
    out = value;
    return true;
}

void Drive(CommandContext& driver, const std::vector<std::string>& args, const std::string&) {
    float throttle = 0;
    float steer = 0;
    // Both numbers are checked before anything is held, so a bad STEER does not leave a new
    // throttle behind.
    if (args.size() != 2 || !Unit(args[0], throttle) || !Unit(args[1], steer)) {
        driver.Error("usage: drive THROTTLE STEER (each a number from -1 to 1)");
        return;
    }
    PlayerDriveInput::HoldDriverInput(throttle, steer);
    driver.Ok();
}

void Driving(CommandContext& driver, const std::vector<std::string>& args, const std::string&) {
    if (!args.empty()) {
        driver.Error("usage: driving");
        return;
    }
    const VehicleSettings& settings = VehicleSettings::Global();
    // The reply is a small JSON object built by hand, which needs no escaping as its values are
    // just true or false.
    driver.Ok(std::string("{\"tilt\":") + (settings.useTiltSteering ? "true" : "false") +
              ",\"wheel\":" + (settings.useSteeringWheel ? "true" : "false") + "}");
}

// These static objects tie each command name to its handler; nothing else here calls the handlers.
const CommandRegistry::Registrar kDrive("drive",
                                        "drive THROTTLE STEER (each a number from -1 to 1)", Drive);
const CommandRegistry::Registrar kDriving("driving", "driving (the steering-input flags)", Driving);

}  // namespace
}  // namespace lockhaul
