// The automation driver's `autopilot` command: the mission autopilot takes the player's vehicle
// (as in the level tests and the level-15 bench), so a windowed bench drives the same way on
// every run.

#include <string>
#include <vector>

#include "driving/mission_autopilot.hpp"
#include "platform/engine/command_registry.hpp"
#include "platform/engine/game_object.hpp"

namespace lockhaul {
namespace {

void Autopilot(CommandContext& driver, const std::vector<std::string>& args, const std::string&) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
        driver.Error("usage: autopilot on|off");
        return;
    }
    GameObject* player = GameObject::FindWithTag("Player");
    if (!player) {
        driver.Error("no object tagged Player");
        return;
    }
    auto* pilot = player->GetComponent<MissionAutopilot>();
    if (args[0] == "on") {
        if (!pilot) {
            pilot = player->AddComponent<MissionAutopilot>();
        }
        pilot->SetEnabled(true);
    } else if (pilot) {
        pilot->SetEnabled(false);
    }
    driver.Ok();
}

const CommandRegistry::Registrar kAutopilot("autopilot", "autopilot on|off", Autopilot);

}  // namespace
}  // namespace lockhaul
