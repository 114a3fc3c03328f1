#pragma once

#include <filesystem>
#include <thread>

namespace lockhaul {

/// Loads the graphics driver's libraries on a thread of its own, so that the window's first
/// context finds them loaded. On a Linux desktop the driver is Mesa's (with libLLVM beneath it):
/// loading and relocating it takes 20-40 ms, which would otherwise fall inside SDL_CreateWindow;
/// started once SDL's event system is up, it runs beside SDL's video start (the display's
/// connection, input method and keymap, ~20 ms) and the first scene's loading.
/// Where a library is missing (another vendor's driver, a phone) nothing is loaded and nothing
/// changes: SDL opens what it needs as before. Libraries loaded here stay loaded for the run.
class GlDriverWarmup {
public:
    GlDriverWarmup() = default;
    /// Waits for the thread: a process must not exit while a library is being loaded.
    ~GlDriverWarmup();
    GlDriverWarmup(const GlDriverWarmup&) = delete;
    GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;

    /// Starts loading on the thread; a second call does nothing.
    void Start();
    /// Returns once the loading is over (at once when it never started).
    void Wait();

    /// The DRI driver Mesa's GLX library at `vendorLibrary` loads for a software context. Mesa
    /// builds all its DRI drivers as one library under a name per GPU, and the dynamic loader
    /// knows a file by its inode, so loading it by this name also serves a hardware context.
    static std::filesystem::path DriverBeside(const std::filesystem::path& vendorLibrary);

private:
    static void Load();

    std::thread thread_;
};

}  // namespace lockhaul
