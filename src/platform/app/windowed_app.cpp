#include "platform/app/windowed_app.hpp"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>

#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <span>

#include "platform/app/automation_driver.hpp"
#include "platform/app/game_start.hpp"
#include "platform/app/gles_attributes.hpp"
#include "platform/app/launch_clock.hpp"
#include "platform/app/ui_cover.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/command_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/render/texture.hpp"
#include "platform/render/ui_painter.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {
namespace {

WindowedApp* current = nullptr;

// Without vertical sync (some drivers, a virtual display) frames are paced to about this rate.
constexpr double kPacedFrameSeconds = 1.0 / 120.0;

void Screenshot(CommandContext& driver, const std::vector<std::string>&, const std::string& rest) {
    WindowedApp* app = WindowedApp::Current();
    if (!app) {
        driver.Error("no window");
        return;
    }
    if (rest.empty()) {
        driver.Error("usage: screenshot FILE.png");
        return;
    }
    std::string error;
    if (app->SaveScreenshot(rest, error)) {
        driver.Ok();
    } else {
        driver.Error(error);
    }
}

// The measured frames since the last "render-stats reset": frame rates (median and the
// slowest 1 %), mean counts of what was drawn, and the process's peak memory.
void RenderStats(CommandContext& driver, const std::vector<std::string>&, const std::string& rest) {
    WindowedApp* app = WindowedApp::Current();
    if (!app) {
        driver.Error("no window");
        return;
    }
    if (rest == "reset") {
        app->meter().Reset();
        driver.Ok();
        return;
    }
    if (!rest.empty()) {
        driver.Error("usage: render-stats [reset]");
        return;
    }
    const FrameTimeMeter::Summary s = app->meter().Summarise();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"frames\":%d,\"medianFps\":%.1f,\"lowFps\":%.1f,"
                  "\"drawCalls\":%.0f,\"maxDrawCalls\":%d,\"shadowDrawCalls\":%.0f,"
                  "\"uiDrawCalls\":%.0f,"
                  "\"triangles\":%.0f,\"shadowTriangles\":%.0f,\"stateChanges\":%.0f,"
                  "\"threadMs\":%.2f,\"processMs\":%.2f,"
                  "\"gpuMb\":%.1f,"
                  "\"peakRssMb\":%.1f}",
                  s.frames, s.medianFps, s.lowFps, s.meanDrawCalls, s.maxDrawCalls,
                  s.meanShadowDrawCalls, s.meanUiDrawCalls, s.meanTriangles, s.meanShadowTriangles,
                  s.meanStateChanges, s.meanThreadMs, s.meanProcessMs,
                  static_cast<double>(s.maxGpuBytes) / (1024.0 * 1024.0),
                  static_cast<double>(usage.ru_maxrss) / 1024.0);
    driver.Ok(text);
}

const CommandRegistry::Registrar kScreenshot("screenshot", "screenshot FILE.png (in a window only)",
                                             Screenshot);
const CommandRegistry::Registrar kRenderStats("render-stats",
                                              "render-stats [reset] (in a window only)",
                                              RenderStats);

}  // namespace

void WindowedApp::LogStartupStep(const char* step) {
    Log::Info(std::string("Window: ") + step + " " +
              std::to_string(std::lround(LaunchClock::MillisecondsSinceLaunch())) +
              " ms after start");
}

WindowedApp::WindowedApp(BackendOptions options) : options_(std::move(options)) {}

WindowedApp::~WindowedApp() {
    Close();
}

WindowedApp* WindowedApp::Current() {
    return current;
}

bool WindowedApp::CreateContext() {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error(std::string("No OpenGL ES 3.0 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // A script runs as fast as frames can be drawn; a player's game waits for the display.
    if (SDL_GL_SetSwapInterval(options_.scriptPath.empty() ? 1 : 0) != 0) {
        SDL_GL_SetSwapInterval(0);
    }
    return true;
}

bool WindowedApp::Open() {
    LaunchClock::MillisecondsSinceLaunch();  // reads the launch time before anything is timed
    // Rasterising the fonts takes about as long as SDL and the graphics driver take to load, so
    // it runs beside them; the interface's context is made once it is done (FinishFonts).
    fontAtlas_ = std::make_unique<ImFontAtlas>();
    fontsBaked_ = std::async(std::launch::async, [this] { fonts_.Load(*fontAtlas_); });
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL's start opens libdbus, and a library's opening waits for any other in progress: it
    // comes before the driver's ~40 ms of loading, not behind it.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("No window: ") + SDL_GetError());
        return false;
    }
    driverWarmup_.Start();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("No window: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool WindowedApp::OpenWindow() {
    GlesAttributes::Request();
    window_ = SDL_CreateWindow(options_.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.windowWidth, options_.windowHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("No window: ") + SDL_GetError());
        return false;
    }
    LogStartupStep("created");
    if (!CreateContext()) {
        return false;
    }
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
              " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    LogStartupStep("GL ready");

    SDL_AddEventWatch(&WindowedApp::WatchLifecycle, this);
    UpdateDrawableSize();
    current = this;
    return true;
}

void WindowedApp::FinishFonts() {
    fontsBaked_.get();
    imgui_ = ImGui::CreateContext(fontAtlas_.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
}

void WindowedApp::OpenTheRest() {
    restOpened_ = true;
    // Controllers and sensors are extras: a machine without them still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_SENSOR);
    input_.Open();
    // The splash plays no sound; the main menu's music is the first.
    AudioMixer::UseSdl();
    // The 3D view's shaders, which the splash does not use, build during its wait instead of in
    // the main menu's first frame.
    if (Drawable()) {
        scene_.PrepareShaders();
        // The driver builds its mipmap generation on the first texture upload: one tiny upload
        // now takes that from the main menu's first frame.
        std::string error;
        if (const auto tiny =
                Texture::FromPixels(4, 4, std::vector<unsigned char>(64, 255), error)) {
            cache_.TextureFor(*tiny);
        }
    }
}

int WindowedApp::WatchLifecycle(void* app, SDL_Event* event) {
    if (event->type == SDL_APP_WILLENTERBACKGROUND || event->type == SDL_APP_DIDENTERBACKGROUND) {
        static_cast<WindowedApp*>(app)->leavingForeground_ = true;
    }
    return 0;
}

void WindowedApp::Close() {
    if (current == this) {
        current = nullptr;
    }
    if (window_) {
        SDL_DelEventWatch(&WindowedApp::WatchLifecycle, this);
    }
    engine_.reset();
    if (Drawable()) {
        ReleaseGpu();
    }
    if (fontsBaked_.valid()) {
        fontsBaked_.wait();  // the atlas is the worker's until it is done
    }
    if (imgui_) {
        ImGui::DestroyContext(imgui_);
        imgui_ = nullptr;
    }
    fontAtlas_.reset();
    input_.Close();
    if (restOpened_) {
        AudioMixer::UseNull();
    }
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
    }
}

void WindowedApp::DropGpu() {
    cache_.Drop();
    scene_.Drop();
    drawData_.Drop();
}

void WindowedApp::ReleaseGpu() {
    cache_.Release();
    scene_.Release();
    drawData_.Release();
}

void WindowedApp::UpdateDrawableSize() {
    int w = 1, h = 1, pointsW = 1, pointsH = 1;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    drawableWidth_ = std::max(w, 1);
    drawableHeight_ = std::max(h, 1);
    pixelsPerPoint_ = Vec2(static_cast<float>(drawableWidth_) / std::max(pointsW, 1),
                           static_cast<float>(drawableHeight_) / std::max(pointsH, 1));
    Screen::SetSize(drawableWidth_, drawableHeight_);
}

void WindowedApp::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Application::Quit();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            input_.ReleaseAll();
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            leavingForeground_ = false;
            if (background_) {
                background_ = false;
                resumed_ = true;
                // The phone may have taken the context while we were away.
                if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
                    Log::Info("The graphics context was lost; rebuilding it");
                    DropGpu();
                    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
                    context_ = nullptr;
                    if (!CreateContext()) {
                        Application::Quit();
                    }
                } else if (!drawData_.Alive()) {
                    Log::Info("The graphics context was replaced; rebuilding its resources");
                    DropGpu();
                }
                UpdateDrawableSize();
            }
            return;
        case SDL_APP_LOWMEMORY:
            if (Drawable()) {
                cache_.Release();  // rebuilt from the CPU copies as needed
            }
            return;
        case SDL_RENDER_DEVICE_RESET:
            DropGpu();
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    background_ = true;
                    input_.ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    if (background_) {
                        background_ = false;
                        resumed_ = true;
                    }
                    UpdateDrawableSize();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateDrawableSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input_.ReleaseAll();
                    break;
                default:
                    break;
            }
            return;
        case SDL_KEYDOWN:
            if (!event.key.repeat && event.key.keysym.sym == SDLK_F11) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                UpdateDrawableSize();
            } else if (!event.key.repeat && event.key.keysym.sym == SDLK_F1) {
                devOverlay_.Toggle();
            }
            break;
        default:
            break;
    }

    // Presses on an ad creative (or on the developer overlay) are theirs, not the game's.
    ImGuiIO& io = ImGui::GetIO();
    if (event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID) {
        io.MousePos = ImVec2(static_cast<float>(event.motion.x) * pixelsPerPoint_.x,
                             static_cast<float>(event.motion.y) * pixelsPerPoint_.y);
    }
    const bool mouseDown = event.type == SDL_MOUSEBUTTONDOWN &&
                           event.button.which != SDL_TOUCH_MOUSEID &&
                           event.button.button == SDL_BUTTON_LEFT;
    const bool mouseUp = event.type == SDL_MOUSEBUTTONUP &&
                         event.button.which != SDL_TOUCH_MOUSEID &&
                         event.button.button == SDL_BUTTON_LEFT;
    if (mouseDown || mouseUp) {
        const Vec2 at(static_cast<float>(event.button.x) * pixelsPerPoint_.x,
                      static_cast<float>(event.button.y) * pixelsPerPoint_.y);
        io.MousePos = ImVec2(at.x, at.y);
        io.MouseDown[0] = mouseDown;
        if (mouseDown && devOverlay_.visible() && io.WantCaptureMouse) {
            return;
        }
        if (mouseDown && ads_.Press(at, drawableWidth_, drawableHeight_)) {
            return;
        }
    }
    if (event.type == SDL_FINGERDOWN &&
        ads_.Press(Vec2(event.tfinger.x * static_cast<float>(drawableWidth_),
                        event.tfinger.y * static_cast<float>(drawableHeight_)),
                   drawableWidth_, drawableHeight_)) {
        return;
    }
    if (WindowedAdOverlay::Covering() &&
        (event.type == SDL_MOUSEMOTION || event.type == SDL_FINGERMOTION)) {
        return;
    }
    input_.Handle(event, pixelsPerPoint_,
                  Vec2(static_cast<float>(drawableWidth_), static_cast<float>(drawableHeight_)));
}

void WindowedApp::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
    }
}

void WindowedApp::RunFrame(double realDeltaSeconds) {
    // Wall time from one frame's start to the next, whatever step the game is given (a script
    // gives a fixed one), so the overlay and the bench show what the frames really cost.
    const uint64_t start = SDL_GetPerformanceCounter();
    // This thread's share (the game and the GL driver's vertex work) tells a frame bound here
    // from one bound by the driver's pixel threads.
    const auto cpuSeconds = [](clockid_t clock) {
        timespec cpu{};
        clock_gettime(clock, &cpu);
        return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
    };
    const double threadSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double processSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    if (lastFrameStart_ != 0) {
        meter_.Record(static_cast<double>(start - lastFrameStart_) /
                          static_cast<double>(SDL_GetPerformanceFrequency()),
                      drawnStats_, threadSeconds - lastFrameThreadSeconds_,
                      processSeconds - lastFrameProcessSeconds_);
    }
    lastFrameStart_ = start;
    lastFrameThreadSeconds_ = threadSeconds;
    lastFrameProcessSeconds_ = processSeconds;
    PumpEvents();
    input_.Update(realDeltaSeconds);
    // The phone's keyboard comes up only while a field is being edited.
    const bool editing = UiSystem::Current().focused() != nullptr;
    if (editing != static_cast<bool>(SDL_IsTextInputActive())) {
        editing ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    engine_->Frame(realDeltaSeconds);
    arrivals_.SceneRan(engine_->activeSceneName(), engine_->activeSceneId(),
                       LaunchClock::MillisecondsSinceLaunch());
    ads_.Advance(realDeltaSeconds);
    lastFrameSeconds_ = realDeltaSeconds;
    if (Drawable()) {
        Draw();
        SDL_GL_SwapWindow(window_);
        arrivals_.FramePresented(arrivals_.WaitingForInput() && SceneTakesInput(),
                                 LaunchClock::MillisecondsSinceLaunch());
    }
    if (!restOpened_) {
        OpenTheRest();  // after the first frame, so the splash shows as soon as it can
    }
}

bool WindowedApp::SceneTakesInput() const {
    // While a scene arrives the loader's screen, a persistent object over the whole screen,
    // swallows presses; so does an ad creative.
    if (WindowedAdOverlay::Covering()) {
        return false;
    }
    return !UiCover::PersistentObjectCatchesPressAt(
        UiSystem::Current(), Vec2(static_cast<float>(drawableWidth_) * 0.5f,
                                  static_cast<float>(drawableHeight_) * 0.5f));
}

void WindowedApp::Draw() {
    const int width = drawableWidth_, height = drawableHeight_;
    // The frame's destroys ran after the UI's own layout pass: lay out again before drawing.
    UiSystem& ui = UiSystem::Current();
    ui.Refresh();

    // Under a full-screen cover (the loading screen) neither the 3D view nor the interface
    // beneath it is drawn: nothing of them shows through.
    const std::optional<size_t> cover = UiCover::TopCover(ui.elements(), width, height);
    if (cover) {
        scene_.Draw(FrameView{}, cache_, width, height);  // the clear only
    } else {
        const RenderQuality quality = RenderQuality::Current(width, height);
        batcher_.FreeUploadedVertices(cache_);
        const FrameView frame = RenderList::Collect(*engine_, quality, &batcher_);
        scene_.Draw(frame, cache_, width, height);
    }

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = static_cast<float>(std::max(lastFrameSeconds_, 1e-4));
    drawData_.PrepareFonts(*io.Fonts);
    ImGui::NewFrame();
    // The caret shows at once when a field is focused or its text changes, then blinks.
    const InputField* editing = ui.focused();
    const std::string editedText = editing ? editing->text() : std::string();
    const double now = Time::realtimeSinceStartup();
    if (editing != caretField_ || editedText != caretText_) {
        caretField_ = editing;
        caretText_ = editedText;
        caretSince_ = now;
    }
    const UiPainter::Context context{
        cache_, fonts_, now - caretSince_,
        width,  height, Vec2(io.Fonts->TexUvWhitePixel.x, io.Fonts->TexUvWhitePixel.y)};
    UiPainter::Paint(*ImGui::GetBackgroundDrawList(),
                     std::span<const UiElement>(ui.elements()).subspan(cover.value_or(0)), context);
    ads_.Paint(*ImGui::GetForegroundDrawList(), fonts_, width, height);
    devOverlay_.Draw(*engine_, cache_, meter_);
    ImGui::Render();
    drawData_.Draw(*ImGui::GetDrawData(), *io.Fonts, width, height);
    drawnStats_ = scene_.stats();
    drawnStats_.drawCalls += drawData_.stats().drawCalls;
    drawnStats_.uiDrawCalls = drawData_.stats().uiDrawCalls;
    drawnStats_.triangles += drawData_.stats().triangles;
    drawnStats_.gpuBytes = cache_.bytes() + scene_.targetBytes();
    cache_.EndFrame();
}

bool WindowedApp::SaveScreenshot(const std::string& path, std::string& error) {
    if (!Drawable()) {
        error = "the window is in the background";
        return false;
    }
    Draw();
    const std::vector<unsigned char> pixels =
        Screenshot::ReadFramebuffer(drawableWidth_, drawableHeight_);
    return Screenshot::WritePng(path, drawableWidth_, drawableHeight_, pixels, error);
}

int WindowedApp::RunInteractive() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double delta = 1.0 / 60.0;
    while (!Application::quitRequested()) {
        if (background_ || leavingForeground_) {
            // Nothing to draw and no game to run: sleep until the app comes back.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 250)) {
                HandleEvent(event);
            }
            resumed_ = true;
            continue;
        }
        if (resumed_) {
            last = SDL_GetPerformanceCounter();
            lastFrameStart_ = 0;  // the time away is no frame's
            resumed_ = false;
        }
        Input::BeginFrame();
        RunFrame(delta);
        Uint64 now = SDL_GetPerformanceCounter();
        double spent = static_cast<double>(now - last) / frequency;
        if (spent < kPacedFrameSeconds) {
            SDL_Delay(static_cast<Uint32>((kPacedFrameSeconds - spent) * 1000.0));
            now = SDL_GetPerformanceCounter();
            spent = static_cast<double>(now - last) / frequency;
        }
        last = now;
        delta = spent;
    }
    return 0;
}

int WindowedApp::RunScript() {
    AutomationDriver driver(*engine_, options_.frameStepSeconds);
    driver.SetFrameRunner([this](double step) { RunFrame(step); });
    return driver.RunScriptFile(options_.scriptPath);
}

int WindowedApp::Run() {
    if (!Open()) {
        Close();
        return 1;
    }
    Engine::Options engineOptions;
    // A script replays frame for frame as headless does; a player's loads run in the background.
    engineOptions.deterministicLoads = !options_.scriptPath.empty();
    engine_ = std::make_unique<Engine>(engineOptions);
    // The first scene needs no window: it loads while the driver's last libraries do, which the
    // window's creation would only have waited for.
    if (!StartGame(*engine_, options_.firstScene) || !OpenWindow()) {
        Close();
        return 1;
    }
    FinishFonts();
    if (options_.scriptPath.empty()) {
        // A player's taps on the store and privacy links open the system browser; a script's
        // stay in the record only, so a test run never starts one.
        Application::SetUrlOpener([](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) != 0) {
                Log::Error("Cannot open " + url + ": " + SDL_GetError());
            }
        });
    }
    const int code = options_.scriptPath.empty() ? RunInteractive() : RunScript();
    Application::SetUrlOpener(nullptr);
    Close();
    return code;
}

}  // namespace lockhaul
