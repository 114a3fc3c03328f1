#include "core/loading_manager.hpp"

#include <memory>
#include <utility>

#include "ads/ads_handler.hpp"
#include "core/game_constants.hpp"
#include "core/service_call.hpp"
#include "platform/engine/async_operation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "replay/replay_session.hpp"

namespace lockhaul {

void LoadingManager::Awake() {
    if (!Instance) {
        Instance = this;
        DontDestroyOnLoad(&gameObject());
        return;
    }
    // A second loader never acts: it goes before its scene starts.
    DestroyImmediate(&gameObject());
}

void LoadingManager::LoadScene(std::string SceneName) {
    if (loadingScreen) {
        loadingScreen->SetActive(true);
    }
    SceneToLoad = std::move(SceneName);
    StartRoutine(LoadSceneAsync());
    // After the routine has started, so that a failure here does not stop the load. Watching a
    // replay brings no ad.
    if (SceneToLoad != GameConstants::MainMenu && !ReplaySession::IsReplay()) {
        ServiceCall::Run(*this, AdsHandler::Instance, "AdmobOnly",
                         [](AdsHandler& ads) { ads.AdmobOnly(); });
    }
}

void LoadingManager::HideLoading() {
    if (loadingScreen) {
        loadingScreen->SetActive(false);
    }
    StopAllRoutines();
}

std::string LoadingManager::ProgressLabel(float progress) {
    // Clamped so that a stray value can never make the conversion undefined.
    if (!(progress >= 0.0f)) {
        progress = 0.0f;
    } else if (progress > 1.0f) {
        progress = 1.0f;
    }
    return std::to_string(static_cast<int>(progress * 100.0f)) + "%";
}

void LoadingManager::ShowProgress(float progress) {
    if (progressText) {
        progressText->SetText(ProgressLabel(progress));
    }
    if (progressBar) {
        progressBar->SetFillAmount(progress);
    }
}

Routine LoadingManager::LoadSceneAsync() {
    // The pending operation is this routine's own: a second load runs a second routine beside it.
    std::shared_ptr<AsyncOperation> operation = Engine::Current().LoadSceneAsync(SceneToLoad);
    while (!operation->isDone) {
        ShowProgress(operation->progress);
        co_await NextFrame{};
    }
}

LOCKHAUL_COMPONENT(LoadingManager, field("loadingScreen", &LoadingManager::loadingScreen),
                   field("progressBar", &LoadingManager::progressBar),
                   field("progressText", &LoadingManager::progressText),
                   field("SceneToLoad", &LoadingManager::SceneToLoad),
                   operation("LoadScene", &LoadingManager::LoadScene),
                   operation("HideLoading", &LoadingManager::HideLoading),
                   instance(&LoadingManager::Instance));

}  // namespace lockhaul
