#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/game_run.hpp"
#include "support/temp_folder.hpp"

namespace lockhaul::testing {

/// How one run of the game is started.
struct GameProcessOptions {
    bool headless = true;  // --headless: no window, no sound device
    int seed = 1;          // --seed
    std::vector<std::pair<std::string, std::string>> environment;  // set for the game only
    std::filesystem::path stderrFile;  // where the game's standard error goes; empty = stderr.txt
                                       // in the work folder
    std::filesystem::path binary;  // the game executable; empty = the one built (LOCKHAUL_BINARY)
    long long fileSizeLimitBytes = -1;  // RLIMIT_FSIZE for the game (a full disk); -1 = none
    bool unprivileged = false;          // run as "nobody" when the tests run as root, so that file
                                        // permissions hold for the game as they would for a player
    /// More of the game's options, after the others (--window-size WxH).
    std::vector<std::string> arguments;
};

/// Runs the real game executable (LOCKHAUL_BINARY) on scripts, as a separate process, for one
/// test: a throw-away work folder holding the script and the game's data folder, which every run
/// of the same GameProcess shares (one installation) and which is removed with it.
class GameProcess {
public:
    /// Makes a new, empty work folder; the data folder inside it is made now when
    /// `createDataFolder`, otherwise left for the game to make (a first start).
    explicit GameProcess(bool createDataFolder = true);

    /// Runs `game --headless --script FILE --data-dir DIR --seed N` on `script` and waits for it;
    /// its standard output split in lines and its exit code. A game that cannot be started adds
    /// a test failure and gives exit code -1.
    GameRun Run(const std::string& script, const GameProcessOptions& options = {});
    /// The same with `commands` as the script, one a line.
    GameRun Run(const std::vector<std::string>& commands, const GameProcessOptions& options = {});

    /// What the last run wrote to its standard error file; empty when there is none.
    std::string Stderr() const;

    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path dataFolder() const { return folder() / "data"; }

private:
    TempFolder folder_{"lockhaul-game"};
    std::filesystem::path lastStderr_;
};

}  // namespace lockhaul::testing
