#include "platform/app/headless_backend.hpp"
#include "platform/app/windowed_app.hpp"

namespace lockhaul {

int HeadlessBackend::RunWindowed(const Options& options) {
    WindowedApp app(options);
    return app.Run();
}

}  // namespace lockhaul
