/*
 * Parses the command line, then brings up what the game needs in order of dependence: the asset
 * root, the settings read from it, the random seed and the stored preferences. The choices go in a
 * BackendOptions to the headless or the windowed backend, whose result becomes the exit code.
 * Preferences stay open for the backend's whole run.
 */
#include "platform/app/app_main.hpp"

#include <chrono>
#include <cstdio>
#include <optional>

#include <SDL.h>
#include <CLI/CLI.hpp>

#include "platform/app/app_config.hpp"
#include "platform/app/asset_folder.hpp"
#include "platform/app/headless_backend.hpp"
#include "platform/app/windowed_backend.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

// SDL allocates the path, so it is copied before being freed. If SDL has none to give, the
// relative "userdata" lands in the working directory and the game still starts.
std::filesystem::path DefaultDataDir(const AppConfig& config) {
    char* path = SDL_GetPrefPath(config.organisation.c_str(), config.application.c_str());
    if (!path) {
        Log::Error(std::string("No user data folder (") + SDL_GetError() +
                   "); settings are kept in ./userdata");
        return "userdata";
    }
    std::filesystem::path result = path;
    SDL_free(path);
    return result;
}

}  // namespace

int RunApp(int argc, char** argv) {
    CLI::App cli{"Lockhaul: a mission driving game"};
    bool headless = false;
    std::string script;
    std::string dataDir;
    std::optional<uint64_t> seed;
    double frameStep = 1.0 / 60.0;
    long long frames = -1;
    cli.add_flag("--headless", headless, "Run without a window, at a fixed frame step");
    cli.add_option("--script", script, "Automation commands from FILE ('-' reads standard input)");
    cli.add_option("--data-dir", dataDir, "Folder of the stored settings");
    cli.add_option("--seed", seed, "Seed of the game's random numbers");
    cli.add_option("--frame-step", frameStep, "Real seconds per headless frame")
        ->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--frames", frames, "Headless without a script: frames to run, then quit");
    std::string windowSize = "1280x720";
    cli.add_option("--window-size", windowSize, "The window's first size, WIDTHxHEIGHT pixels")
        ->check([](const std::string& size) {
            int w = 0, h = 0;
            char x = 0;
            // An empty string tells CLI11 that the value is accepted. "1280x720" yields three
            // conversions; "1280" stops after one and is refused.
            return std::sscanf(size.c_str(), "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w >= 64 &&
                           h >= 64 && w <= 8192 && h <= 8192
                       ? std::string()
                       : std::string("expected WIDTHxHEIGHT, 64 to 8192 pixels each");
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here too: CLI11 raises it as a ParseError, and exit prints the text and
        // returns 0 for it.
        return cli.exit(e);
    }

    Assets::SetRoot(AssetFolder::FindForThisProcess());
    const AppConfig config = AppConfig::Load();
    Application::SetIdentifier(config.identifier);
    // The seed is optional rather than defaulting to a number, so --seed 0 counts as given.
    // Without one, the clock makes runs differ.
    Random::Seed(
        seed ? *seed
             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path dataFolder =
        dataDir.empty() ? DefaultDataDir(config) : std::filesystem::path(dataDir);
    if (Prefs::Open(dataFolder) == Storage::InUse) {
        // Two copies writing one settings file would each lose the other's progress.
        Log::Error("Not starting: another copy of the game is running on " + dataFolder.string() +
                   "; close it first");
        return 3;
    }

    BackendOptions options;
    options.frameStepSeconds = frameStep;
    options.scriptPath = script;
    options.frameLimit = frames;
    options.firstScene = config.firstScene;
    options.windowTitle = config.windowTitle;
    // The check on the option has already matched both numbers, or the default stands, so this
    // scan fills both fields.
    std::sscanf(windowSize.c_str(), "%dx%d", &options.windowWidth, &options.windowHeight);
    int code = headless ? HeadlessBackend::Run(options) : WindowedBackend::Run(options);
    Prefs::Close();
    return code;
}

}  // namespace lockhaul
