#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "platform/app/backend_options.hpp"
#include "platform/app/gl_driver_warmup.hpp"
#include "platform/app/scene_arrival_log.hpp"
#include "platform/app/sdl_input.hpp"
#include "platform/app/windowed_ad_overlay.hpp"
#include "platform/app/windowed_dev_overlay.hpp"
#include "platform/render/draw_data_renderer.hpp"
#include "platform/render/frame_time_meter.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/render/scene_renderer.hpp"
#include "platform/render/static_batcher.hpp"
#include "platform/render/ui_fonts.hpp"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;
struct ImFontAtlas;

namespace lockhaul {

class AutomationDriver;
class Engine;
class InputField;

/// The game in a window: SDL2 with an OpenGL ES 3.0 context, the renderer, the interface drawn
/// through ImGui's draw lists, sound through SDL2_mixer, and the ad creatives on top.
///
/// One frame of the main loop, in this order:
///   1. Input::BeginFrame, then SDL's events: window and app lifecycle, the back key, F1
///      (developer overlay) and F11 (full screen), presses on an ad creative, then everything
///      else into Input (SdlInput);
///   2. the controller's axes and the tilt (SdlInput::Update); the text keyboard follows the
///      input field being edited;
///   3. Engine::Frame with the measured real seconds since the previous frame (the automation
///      driver gives its fixed step instead);
///   4. the ad creatives advance by the same real seconds;
///   5. drawing, unless the app is in the background: the 3D view of every camera, the UI, the
///      ads, the developer overlay; then the buffers swap.
/// Start-up puts the splash on screen first: the fonts rasterise on a worker, and the graphics
/// driver loads on another (GlDriverWarmup), while SDL starts, the first scene loads, and the
/// window and its GL context open; the first frame is drawn; only then do controllers, sensors,
/// the sound device and the 3D shaders open (the splash needs none).
/// Under a full-screen opaque cover (the loading screen) the 3D view and the interface beneath
/// it are not drawn.
/// In the background (a phone's home button, a minimised window) no GL call is made; the
/// interactive loop waits for events and resumes with a fresh clock. A lost GL context is made
/// again and every GPU copy is rebuilt from the CPU side.
class WindowedApp {
public:
    explicit WindowedApp(BackendOptions options);
    ~WindowedApp();
    WindowedApp(const WindowedApp&) = delete;
    WindowedApp& operator=(const WindowedApp&) = delete;

    /// Opens the window and runs the game (or the script) to its end; returns the exit code.
    int Run();

    /// The window now running, or null (headless).
    static WindowedApp* Current();
    /// Draws the current state again and writes it to `path` (a .png); false with `error` set.
    bool SaveScreenshot(const std::string& path, std::string& error);
    /// The measured frames (wall time from one frame's start to the next, and their counts).
    FrameTimeMeter& meter() { return meter_; }

private:
    bool Open();  // SDL, with the fonts and the driver loading beside it
    bool OpenWindow();
    void FinishFonts();
    void OpenTheRest();
    void Close();
    bool CreateContext();
    void DropGpu();
    void ReleaseGpu();
    static int WatchLifecycle(void* app, SDL_Event* event);
    bool Drawable() const { return !background_ && !leavingForeground_ && context_ != nullptr; }
    void PumpEvents();
    void HandleEvent(const SDL_Event& event);
    void UpdateDrawableSize();
    void RunFrame(double realDeltaSeconds);
    void Draw();
    bool SceneTakesInput() const;
    static void LogStartupStep(const char* step);
    int RunInteractive();
    int RunScript();

    BackendOptions options_;
    std::unique_ptr<Engine> engine_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    ImGuiContext* imgui_ = nullptr;
    SdlInput input_;
    GpuCache cache_;
    SceneRenderer scene_;
    StaticBatcher batcher_;
    DrawDataRenderer drawData_;
    UiFonts fonts_;
    std::unique_ptr<ImFontAtlas> fontAtlas_;  // the interface context's, shared with it
    std::future<void> fontsBaked_;            // the worker rasterising the fonts into it
    GlDriverWarmup driverWarmup_;             // the thread loading the graphics driver
    bool restOpened_ = false;                 // controllers, sound and 3D shaders (OpenTheRest)
    WindowedAdOverlay ads_;
    WindowedDevOverlay devOverlay_;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    Vec2 pixelsPerPoint_{1, 1};
    bool background_ = false;
    // Set at once from the thread that reports the app going to the background (a phone's UI
    // thread), before the event reaches the queue: no GL call may be made from then on.
    std::atomic<bool> leavingForeground_{false};
    bool resumed_ = false;  // back from the background: the frame clock restarts
    double lastFrameSeconds_ = 1.0 / 60.0;
    FrameTimeMeter meter_;
    uint64_t lastFrameStart_ = 0;         // SDL performance counter at the last frame's start
    double lastFrameThreadSeconds_ = 0;   // this thread's CPU time then
    double lastFrameProcessSeconds_ = 0;  // and the whole process's
    RenderStats drawnStats_;              // what the last drawn frame issued
    SceneArrivalLog arrivals_;
    const InputField* caretField_ = nullptr;  // compared only, never followed
    std::string caretText_;
    double caretSince_ = 0;
};

}  // namespace lockhaul
