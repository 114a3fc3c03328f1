/*
 * Forwards calls to sound, scene loading, ads and the timer, so that callers need not look up the
 * instances themselves. Apart from the click sound, which has its own helper, the calls hand
 * ServiceCall::Run the caller, the instance, a label and a lambda with the actual call.
 */
#include "mission/service_calls.hpp"

#include "ads/ads_handler.hpp"
#include "core/loading_manager.hpp"
#include "core/service_call.hpp"
#include "core/sound_and_music_controller.hpp"
#include "mission/timer.hpp"

namespace lockhaul {

void ServiceCalls::PlayButtonClickSound(const Component& caller) {
    SoundAndMusicController::PlayButtonClick(caller);
}

void ServiceCalls::LoadScene(const Component& caller, const std::string& sceneName) {
    // The lambda refers to the caller's string and does not copy it, so it must not outlive this
    // call.
    ServiceCall::Run(caller, LoadingManager::Instance, "LoadScene " + sceneName,
                     [&](LoadingManager& loader) { loader.LoadScene(sceneName); });
}

void ServiceCalls::ShowGameCompleteAd(const Component& caller) {
    ServiceCall::Run(caller, AdsHandler::Instance, "showGameCompleteAd",
                     [&](AdsHandler& ads) { ads.showGameCompleteAd(); });
}

void ServiceCalls::ShowGameFailAd(const Component& caller) {
    ServiceCall::Run(caller, AdsHandler::Instance, "showGameFailAd",
                     [&](AdsHandler& ads) { ads.showGameFailAd(); });
}

void ServiceCalls::PauseTimer(const Component& caller) {
    ServiceCall::Run(caller, Timer::Instance, "PauseTimer",
                     [](Timer& timer) { timer.PauseTimer(); });
}

// The timer ignores a resume while it is running, so repeated calls do not stack a second tick.
void ServiceCalls::ResumeTimer(const Component& caller) {
    ServiceCall::Run(caller, Timer::Instance, "ResumeTimer",
                     [](Timer& timer) { timer.ResumeTimer(); });
}

}  // namespace lockhaul
