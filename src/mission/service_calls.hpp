#pragma once

#include <string>

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The mission controllers' calls into the persistent services and the scene's timer, each
/// through `ServiceCall` on its registered instance for `caller`: a service that is not
/// registered (a scene started without the first scene) skips only that call.
class ServiceCalls {
public:
    ServiceCalls() = delete;

    static void PlayButtonClickSound(const Component& caller);
    static void LoadScene(const Component& caller, const std::string& sceneName);
    static void ShowGameCompleteAd(const Component& caller);
    static void ShowGameFailAd(const Component& caller);
    static void PauseTimer(const Component& caller);
    static void ResumeTimer(const Component& caller);
};

}  // namespace lockhaul
