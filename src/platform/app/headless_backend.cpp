/*
 * Starts the game on a local engine, then hands it to a script or steps frames itself; a failed
 * start returns 1. With a script, the frame limit is not used.
 */
#include "platform/app/headless_backend.hpp"

#include "platform/app/automation_driver.hpp"
#include "platform/app/game_start.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"

namespace lockhaul {

int HeadlessBackend::Run(const BackendOptions& options) {
    Engine::Options engineOptions;
    engineOptions.deterministicLoads = true;
    Engine engine(engineOptions);
    if (!StartGame(engine, options.firstScene)) {
        return 1;
    }
    if (!options.scriptPath.empty()) {
        AutomationDriver driver(engine, options.frameStepSeconds);
        return driver.RunScriptFile(options.scriptPath);
    }
    // A limit of 0 runs no frame, and a negative one runs until a quit, which is checked after
    // each frame.
    for (long long frame = 0; options.frameLimit < 0 || frame < options.frameLimit; ++frame) {
        Input::BeginFrame();
        engine.Frame(options.frameStepSeconds);
        if (Application::quitRequested()) {
            break;
        }
    }
    return 0;
}

}  // namespace lockhaul
