#pragma once

#include <string>

namespace lockhaul {

/// Runs the game without a window at a fixed frame step, so that every run is reproducible.
class HeadlessBackend {
public:
    struct Options {
        double frameStepSeconds = 1.0 / 60.0;
        std::string scriptPath;     // automation commands; "-" reads standard input
        long long frameLimit = -1;  // without a script: frames to run (-1 until the game quits)
        std::string firstScene = "Splash";
        std::string windowTitle = "Game";
        int windowWidth = 1280;  // the window's first size in pixels (a phone's shape to test)
        int windowHeight = 720;
    };

    /// Runs headless; returns the exit code.
    static int Run(const Options& options);
    /// Runs in a window when the windowed backend is available, else explains and returns 1.
    static int RunWindowed(const Options& options);
};

}  // namespace lockhaul
