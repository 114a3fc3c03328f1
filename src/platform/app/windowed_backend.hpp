#pragma once

#include "platform/app/backend_options.hpp"

namespace lockhaul {

/// Runs the game in a window (SDL2 and OpenGL ES 3), or a script in one.
class WindowedBackend {
public:
    /// Opens the window and runs to the end; returns the exit code (1 when no window opens).
    static int Run(const BackendOptions& options);
};

}  // namespace lockhaul
