// The automation driver's `replay` commands: save the run of this session to a file, play a file
// back in the gameplay scene, and tell how the replay went. Paths are used as given; nothing in a
// file is run, only decoded.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "platform/engine/command_registry.hpp"
#include "platform/engine/engine.hpp"
#include "replay/replay_session.hpp"
#include "replay/run_codec.hpp"

namespace lockhaul {
namespace {

constexpr const char* kHelp = "replay save FILE | replay play FILE | replay status";
// Far above any real run's file: a bigger one is refused before it is read.
constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

void Save(CommandContext& driver, const std::string& path) {
    const RunRecording* run = ReplaySession::CurrentOrLastRun();
    if (!run) {
        driver.Error("no run recorded in this session yet");
        return;
    }
    const std::string bytes = RunCodec::Encode(*run);
    // Written beside the target and moved over it, so a failed write leaves no half a file.
    const std::filesystem::path target(path);
    std::filesystem::path partial = target;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            driver.Error("cannot write " + path);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        driver.Error("cannot write " + path);
        return;
    }
    driver.Ok();
}

bool ReadRun(const std::string& path, RunRecording& run, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no file " + path;
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        error = path + " is too large to be a recorded run";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    std::string why;
    if (!RunCodec::Decode(bytes, run, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

void Play(CommandContext& driver, const std::string& path) {
    RunRecording run;
    std::string error;
    if (!ReadRun(path, run, error) || !ReplaySession::Request(run, &error)) {
        driver.Error(error);
        return;
    }
    // As the level selection would: through the loader when the game has one.
    if (LoadingManager* loader = LoadingManager::Instance.Get()) {
        try {
            loader->LoadScene(std::string(GameConstants::Gameplay));
        } catch (const std::exception&) {
            // The load has started; only the ad after it is missing.
        }
    } else {
        driver.engine().LoadSceneAsync(GameConstants::Gameplay);
    }
    driver.Ok();
}

void Status(CommandContext& driver) {
    const ReplayVerdict verdict = ReplaySession::Verdict();
    const nlohmann::json value = {{"replay", ReplaySession::IsReplay()},
                                  {"finished", verdict.finished},
                                  {"asRecorded", verdict.asRecorded},
                                  {"hashMatches", verdict.hashMatches},
                                  {"mismatch", verdict.mismatch}};
    driver.Ok(value.dump());
}

void Replay(CommandContext& driver, const std::vector<std::string>& args, const std::string&) {
    if (args.size() == 2 && args[0] == "save") {
        Save(driver, args[1]);
    } else if (args.size() == 2 && args[0] == "play") {
        Play(driver, args[1]);
    } else if (args.size() == 1 && args[0] == "status") {
        Status(driver);
    } else {
        driver.Error(std::string("usage: ") + kHelp);
    }
}

const CommandRegistry::Registrar kReplay("replay", kHelp, Replay);

}  // namespace
}  // namespace lockhaul
