#pragma once

#include <string>

namespace lockhaul {

/// The application's own settings from assets/app.json: the first scene, the package identifier,
/// and the names under which the user's data folder is made.
struct AppConfig {
    std::string firstScene = "Splash";
    std::string identifier = "com.example.app";
    std::string organisation = "example";
    std::string application = "app";
    std::string windowTitle = "Game";

    /// Reads assets/app.json; a missing or damaged file is an error line and the defaults stay.
    static AppConfig Load();
};

}  // namespace lockhaul
