/*
 * Runs one stack-held WindowedApp, which is destroyed once its exit code is taken.
 */
#include "platform/app/windowed_backend.hpp"

#include "platform/app/windowed_app.hpp"

namespace lockhaul {

int WindowedBackend::Run(const BackendOptions& options) {
    WindowedApp app(options);
    return app.Run();
}

}  // namespace lockhaul
