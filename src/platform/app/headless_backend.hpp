#pragma once

#include "platform/app/backend_options.hpp"

namespace lockhaul {

/// Runs the game without a window at a fixed frame step, so that every run is reproducible.
class HeadlessBackend {
public:
    /// Runs headless; returns the exit code.
    static int Run(const BackendOptions& options);
};

}  // namespace lockhaul
