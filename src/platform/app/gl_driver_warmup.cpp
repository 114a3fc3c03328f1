#include "platform/app/gl_driver_warmup.hpp"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <link.h>
#define LOCKHAUL_WARM_MESA 1
#endif

namespace lockhaul {

GlDriverWarmup::~GlDriverWarmup() {
    Wait();
}

void GlDriverWarmup::Start() {
    if (!thread_.joinable()) {
        thread_ = std::thread(&GlDriverWarmup::Load);
    }
}

void GlDriverWarmup::Wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::filesystem::path GlDriverWarmup::DriverBeside(const std::filesystem::path& vendorLibrary) {
    return vendorLibrary.parent_path() / "dri" / "swrast_dri.so";
}

void GlDriverWarmup::Load() {
#ifdef LOCKHAUL_WARM_MESA
    // Each with the flags its real opener uses (SDL for libGL, libglvnd for the vendor library,
    // Mesa's loader for the driver), so that no binding is left for the main thread to do.
    dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    void* vendor = dlopen("libGLX_mesa.so.0", RTLD_LAZY);
    link_map* vendorMap = nullptr;
    if (!vendor || dlinfo(vendor, RTLD_DI_LINKMAP, &vendorMap) != 0 || !vendorMap ||
        !vendorMap->l_name) {
        return;  // no Mesa here: SDL loads whatever driver there is, as it would anyway
    }
    dlopen(DriverBeside(vendorMap->l_name).c_str(), RTLD_NOW | RTLD_GLOBAL);
#endif
}

}  // namespace lockhaul
