#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lockhaul {

/// What one engine quality level changes in the renderer.
struct QualityLevel {
    std::string name;
    float resolutionScale;  // fraction of the window's pixels rendered in 3D
    bool shadows;
    int shadowMapSize;   // texels per side when shadows are on
    float drawDistance;  // metres
};

/// The application: quality levels, web addresses, the package identifier and quitting.
class Application {
public:
    /// The engine's quality levels, index 0 to 3.
    static const std::vector<QualityLevel>& QualityLevels();
    /// The current quality level index.
    static int GetQualityLevel();
    /// Sets the quality level; an index out of range is an error line and nothing changes.
    static void SetQualityLevel(int index);
    static const QualityLevel& CurrentQuality();

    /// Opens a web address in the system browser. Only well-formed https addresses are opened;
    /// anything else is an error line. Every opened address is recorded for TakeOpenedUrls.
    static void OpenURL(std::string_view url);
    static std::vector<std::string> TakeOpenedUrls();
    /// The windowed backend sets how addresses are really opened (headless only records them).
    static void SetUrlOpener(std::function<void(const std::string&)> opener);

    /// The app's package identifier ("com.example.game"), from the app configuration.
    static const std::string& identifier();
    static void SetIdentifier(std::string identifier);

    /// Asks the main loop to end after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    /// Whether a https address is well formed: scheme "https://", a host of dot-separated ASCII
    /// labels (letters, digits, inner hyphens), an optional port, no spaces or control characters.
    static bool IsSafeHttpsUrl(std::string_view url);
};

}  // namespace lockhaul
