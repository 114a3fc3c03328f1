#include "platform/app/headless_backend.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {

// Until the SDL2 window and renderer land, the windowed entry point explains how to run.
int HeadlessBackend::RunWindowed(const Options&) {
    Log::Error("This build has no window yet; run with --headless");
    return 1;
}

}  // namespace lockhaul
