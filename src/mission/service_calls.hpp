#pragma once

#include <string>
#include <string_view>

namespace lockhaul {

/// The mission controllers' calls into the persistent services and the scene's timer, each
/// through its registered instance. A service that is not registered (a scene started without the
/// first scene) is an error line naming what was skipped; the rest of the caller's work goes on.
class ServiceCalls {
public:
    ServiceCalls() = delete;

    static void PlayButtonClickSound();
    static void LoadScene(const std::string& sceneName);
    static void ShowGameCompleteAd();
    static void ShowGameFailAd();
    static void PauseTimer();
    static void ResumeTimer();

    /// The error line for a missing registered instance of `typeName`.
    static std::string Missing(std::string_view typeName, std::string_view skipped);
};

}  // namespace lockhaul
