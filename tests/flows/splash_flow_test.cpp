// The first second of a fresh installation, played by the real executable through the automation
// driver: splash, then the main menu with the loading screen gone, its music playing and the
// first interstitial asked for.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace lockhaul {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output, one answer line each
};

class SplashFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lockhaul-splash-flow-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Runs the game headless on `commands` with a data folder that does not exist yet.
    GameRun Play(const std::vector<std::string>& commands) {
        const std::filesystem::path script = folder_ / "script.txt";
        std::ofstream out(script);
        for (const std::string& command : commands) {
            out << command << '\n';
        }
        out.close();
        const std::string command = std::string("'") + LOCKHAUL_BINARY + "' --headless --script '" +
                                    script.string() + "' --data-dir '" +
                                    (folder_ / "data").string() + "' --seed 1 2>'" +
                                    (folder_ / "stderr.txt").string() + "'";
        GameRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start " << LOCKHAUL_BINARY;
            return run;
        }
        std::string line;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
            if (c == '\n') {
                run.lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // The lines of the block answer that starts at `first`, without its closing ".".
    static std::vector<std::string> BlockAt(const GameRun& run, std::size_t first) {
        std::vector<std::string> block;
        for (std::size_t i = first; i < run.lines.size() && run.lines[i] != "."; ++i) {
            block.push_back(run.lines[i]);
        }
        return block;
    }

    std::filesystem::path folder_;
};

TEST_F(SplashFlowTest, SplashLeadsToTheMainMenuAfterOneSecond) {
    const std::vector<std::string> commands = {
        "scene",
        "expect ok Splash",
        "active LoadingManager/LoadingScreen",
        "expect ok false",
        "pref has Music",
        "expect ok false",
        // One second of game time is 60 frames: the splash is still up just before it.
        "frames 59",
        "get LoadingManager.SceneToLoad",
        "expect ok \"\"",
        "frames 2",
        "get LoadingManager.SceneToLoad",
        "expect ok \"MainMenu\"",
        "active LoadingManager/LoadingScreen",
        "expect ok true",
        "scene",
        "expect ok Splash",
        "wait-scene MainMenu 1",
        "expect ok",
        // The main menu's scene start runs in the frame after its arrival.
        "frames 1",
        "active LoadingManager/LoadingScreen",
        "expect ok false",
        "instance LoadingManager",
        "expect ok \"LoadingManager\"",
        "audio",
        "ads",
    };
    const GameRun run = Play(commands);
    EXPECT_EQ(run.exitCode, 0);
    const std::size_t singleAnswers = commands.size() - 2;
    ASSERT_GT(run.lines.size(), singleAnswers);
    for (std::size_t i = 0; i < singleAnswers; ++i) {
        EXPECT_THAT(run.lines[i], StartsWith("ok")) << "answer " << i << " to " << commands[i];
    }

    const std::vector<std::string> audio = BlockAt(run, singleAnswers);
    EXPECT_THAT(audio, Contains("play SoundManager/Music main_menu_music"));
    const std::vector<std::string> ads = BlockAt(run, singleAnswers + audio.size() + 1);
    ASSERT_THAT(ads, Not(IsEmpty()));
    EXPECT_THAT(ads[0], StartsWith("primary load interstitial ca-app-pub-"))
        << "the first request, from the configured unit";
    EXPECT_THAT(ads, Not(Contains("primary show interstitial")))
        << "loading the main menu offers no interstitial";
}

}  // namespace
}  // namespace lockhaul
