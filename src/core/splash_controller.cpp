/*
 * Holds the splash scene for kSplashSeconds, then requests the main menu through the registered
 * loader.
 */
#include "core/splash_controller.hpp"

#include <string>

#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "core/service_call.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void SplashController::Start() {
    // The method is named by a string, which the compiler cannot check when LoadMenu is renamed.
    Invoke("LoadMenu", kSplashSeconds);
}

void SplashController::LoadMenu() {
    ServiceCall::Run(
        *this, LoadingManager::Instance, "LoadScene MainMenu",
        [](LoadingManager& loader) { loader.LoadScene(std::string(GameConstants::MainMenu)); });
}

LOCKHAUL_COMPONENT(SplashController, operation("LoadMenu", &SplashController::LoadMenu));

}  // namespace lockhaul
