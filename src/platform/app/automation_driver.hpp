#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/command_context.hpp"

namespace lockhaul {

class Engine;

/// Plays the real game from a script of commands, one per line, answering each on `out` (flushed
/// at once): `ok`, `ok VALUE`, `error MESSAGE`, or a block ended by a line ".". The engine log goes
/// to standard error, never to `out`. Every answer is one line (a block, one line per entry):
/// line breaks and control characters in names and texts are written as escapes. Numbers are
/// whole words; `frames` runs at most 10,000,000 frames, `wait` and `wait-scene` at most
/// 86,400 s, `move` places within 100,000 m of the origin; beyond that is an error.
/// Besides its own commands it runs those the other platform parts put in the CommandRegistry.
class AutomationDriver : public CommandContext {
public:
    AutomationDriver(Engine& engine, double frameStepSeconds);

    /// Runs every command of `in`; returns 0, or 1 when an `expect` failed.
    int Run(std::istream& in, std::ostream& out);
    /// Runs the script at `path` ("-" reads standard input), answering on standard output;
    /// returns 1 when the file cannot be read, else as Run.
    int RunScriptFile(const std::string& path);
    /// Runs one line (blank lines and '#' comments answer nothing). Returns false after `quit`
    /// or when the game quit.
    bool Execute(const std::string& line);

    // ---- for command handlers ------------------------------------------------------------
    void Ok() override;
    void Ok(const std::string& value) override;
    void Error(const std::string& message) override;
    void Block(const std::vector<std::string>& lines) override;
    /// Runs one frame of the fixed step (input first).
    void RunFrame();
    /// Replaces how one frame is run (the windowed backend also pumps events and draws). The
    /// runner gets the frame step and must call Engine::Frame once.
    void SetFrameRunner(std::function<void(double frameStepSeconds)> runner) {
        frameRunner_ = std::move(runner);
    }
    Engine& engine() override { return engine_; }
    double frameStep() const { return frameStep_; }
    /// Writes a JSON value as the driver does (floats with up to 9 significant digits; a float
    /// that is not finite is written null, so the answer stays JSON).
    static std::string FormatValue(const nlohmann::json& value);

private:
    void Answer(const std::string& line);
    bool RunBuiltIn(const std::string& command, const std::vector<std::string>& args,
                    const std::string& rest);
    void RunText(const std::vector<std::string>& args);
    void RunGet(const std::string& rest);
    void RunCall(const std::string& rest);
    void RunPref(const std::vector<std::string>& args, const std::string& rest);
    void RunPose(const std::vector<std::string>& args);
    void RunMove(const std::vector<std::string>& args);

    Engine& engine_;
    double frameStep_;
    std::ostream* out_ = nullptr;
    std::string lastAnswer_;
    bool expectFailed_ = false;
    bool finished_ = false;
    int pendingBackKey_ = 0;  // 1: press in the next frame, 2: release in the one after
    std::function<void(double)> frameRunner_;  // set by the windowed backend; else Engine::Frame
};

}  // namespace lockhaul
