#pragma once

#include <string>

namespace lockhaul {

/// How the game is started, headless or in a window.
struct BackendOptions {
    double frameStepSeconds = 1.0 / 60.0;  // real seconds per frame, headless or under a script
    std::string scriptPath;                // automation commands; "-" reads standard input
    long long frameLimit = -1;             // headless without a script: frames to run (-1: all)
    std::string firstScene = "Splash";
    std::string windowTitle = "Game";
    int windowWidth = 1280;  // the window's first size in pixels (a phone's shape to test)
    int windowHeight = 720;
};

}  // namespace lockhaul
