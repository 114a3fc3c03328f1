#include "platform/app/gl_driver_warmup.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <set>
#include <string>

namespace lockhaul {
namespace {

std::set<std::string> LoadedLibraries() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && *info->dlpi_name) {
                static_cast<std::set<std::string>*>(found)->insert(info->dlpi_name);
            }
            return 0;
        },
        &names);
    return names;
}

bool IsDriverLibrary(const std::string& path) {
    return path.find("_dri.so") != std::string::npos || path.find("libLLVM") != std::string::npos;
}

// The warm-up is only worth its thread when the display's driver then finds everything loaded:
// a wrong folder, name or vendor library would leave all the loading to the window again.
TEST(GlDriverWarmupTest, TheDriverOpenedAfterwardsLoadsNoDriverLibrary) {
    const std::set<std::string> before = LoadedLibraries();
    if (std::any_of(before.begin(), before.end(), IsDriverLibrary)) {
        GTEST_SKIP() << "a driver was loaded earlier in this process";
    }
    GlDriverWarmup warmup;
    warmup.Start();
    warmup.Wait();
    void* mesa = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* egl = dlopen("libEGL.so.1", RTLD_NOW);
    if (!mesa || !egl) {
        GTEST_SKIP() << "no Mesa here";
    }
    const std::set<std::string> warmed = LoadedLibraries();
    ASSERT_TRUE(std::any_of(warmed.begin(), warmed.end(), IsDriverLibrary))
        << "Mesa is here but no DRI driver was loaded";

    // A display of Mesa's surfaceless platform (EGL) loads the same driver as a window's through
    // GLX, with no window system needed.
    const auto getPlatformDisplay =
        reinterpret_cast<decltype(&eglGetPlatformDisplay)>(dlsym(egl, "eglGetPlatformDisplay"));
    const auto initialize = reinterpret_cast<decltype(&eglInitialize)>(dlsym(egl, "eglInitialize"));
    const auto terminate = reinterpret_cast<decltype(&eglTerminate)>(dlsym(egl, "eglTerminate"));
    ASSERT_TRUE(getPlatformDisplay && initialize && terminate);
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || initialize(display, &major, &minor) != EGL_TRUE) {
        GTEST_SKIP() << "no surfaceless EGL display here";
    }
    for (const std::string& library : LoadedLibraries()) {
        if (!warmed.count(library)) {
            EXPECT_FALSE(IsDriverLibrary(library)) << library << " was left to the display";
        }
    }
    terminate(display);
}

TEST(GlDriverWarmupTest, StartingTwiceKeepsItsOneThread) {
    GlDriverWarmup warmup;
    warmup.Wait();  // nothing started: returns at once
    warmup.Start();
    warmup.Start();  // replacing a running std::thread would end the program
}

}  // namespace
}  // namespace lockhaul
