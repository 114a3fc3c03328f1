#include "core/splash_controller.hpp"

#include <stdexcept>
#include <string>

#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void SplashController::Start() {
    Invoke("LoadMenu", kSplashSeconds);
}

void SplashController::LoadMenu() {
    if (!LoadingManager::Instance) {
        throw std::runtime_error("no LoadingManager instance is registered");
    }
    LoadingManager::Instance->LoadScene(std::string(GameConstants::MainMenu));
}

LOCKHAUL_COMPONENT(SplashController, operation("LoadMenu", &SplashController::LoadMenu));

}  // namespace lockhaul
