#include "mission/service_calls.hpp"

#include <exception>

#include "ads/ads_handler.hpp"
#include "core/loading_manager.hpp"
#include "core/sound_and_music_controller.hpp"
#include "mission/timer.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {

std::string ServiceCalls::Missing(std::string_view typeName, std::string_view skipped) {
    return "No " + std::string(typeName) + " is registered; " + std::string(skipped) + " skipped";
}

void ServiceCalls::PlayButtonClickSound() {
    if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) {
        sound->PlayButtonClickSound();
    } else {
        Log::Error(Missing("SoundAndMusicController", "PlayButtonClickSound"));
    }
}

void ServiceCalls::LoadScene(const std::string& sceneName) {
    if (LoadingManager* loader = LoadingManager::Instance.Get()) {
        loader->LoadScene(sceneName);
    } else {
        Log::Error(Missing("LoadingManager", "LoadScene " + sceneName));
    }
}

void ServiceCalls::ShowGameCompleteAd() {
    if (AdsHandler* ads = AdsHandler::Instance.Get()) {
        // The policy throws when a wrapper it needs is missing; the ad is the caller's last step.
        try {
            ads->showGameCompleteAd();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    } else {
        Log::Error(Missing("AdsHandler", "showGameCompleteAd"));
    }
}

void ServiceCalls::ShowGameFailAd() {
    if (AdsHandler* ads = AdsHandler::Instance.Get()) {
        try {
            ads->showGameFailAd();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    } else {
        Log::Error(Missing("AdsHandler", "showGameFailAd"));
    }
}

void ServiceCalls::PauseTimer() {
    if (Timer* timer = Timer::Instance.Get()) {
        timer->PauseTimer();
    } else {
        Log::Error(Missing("Timer", "PauseTimer"));
    }
}

void ServiceCalls::ResumeTimer() {
    if (Timer* timer = Timer::Instance.Get()) {
        timer->ResumeTimer();
    } else {
        Log::Error(Missing("Timer", "ResumeTimer"));
    }
}

}  // namespace lockhaul
