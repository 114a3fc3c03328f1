#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lockhaul {
namespace {

/// Runs the real game headless on a script and collects its answers, one per line.
struct GameRun {
    std::vector<std::string> answers;
    int exitCode = -1;

    bool Has(const std::string& answer) const {
        for (const std::string& line : answers) {
            if (line == answer) {
                return true;
            }
        }
        return false;
    }
};

class MainMenuFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("lockhaul-mainmenu-flow-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Starts the game on `script`, on the same data folder every time (one installation).
    GameRun Run(const std::string& script) {
        const auto scriptPath = dir_ / "script.txt";
        std::ofstream(scriptPath) << script;
        const std::string command = std::string("'") + LOCKHAUL_BINARY +
                                    "' --headless --seed 1 --script '" + scriptPath.string() +
                                    "' --data-dir '" + (dir_ / "data").string() + "' 2>'" +
                                    (dir_ / "stderr.txt").string() + "'";
        GameRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        std::string line;
        int c;
        while ((c = std::fgetc(pipe)) != EOF) {
            if (c == '\n') {
                run.answers.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        if (!line.empty()) {
            run.answers.push_back(line);
        }
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::string Stderr() const {
        std::ifstream in(dir_ / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

TEST_F(MainMenuFlowTest, RatePromptComesOnTheThirdStartOfTheMainMenu) {
    const std::string noPrompt =
        "wait-scene MainMenu 10\nexpect ok\n"
        "frames 2\n"
        "active RatePrompt\nexpect error no object RatePrompt\n"
        "timescale\nexpect ok 1\n"
        "pref get MainmenuRateusCount\n";
    GameRun first = Run(noPrompt + "expect ok int 1\n");
    EXPECT_EQ(first.exitCode, 0) << Joined(first.answers) << Stderr();
    GameRun second = Run(noPrompt + "expect ok int 2\n");
    EXPECT_EQ(second.exitCode, 0) << Joined(second.answers) << Stderr();

    GameRun third =
        Run("wait-scene MainMenu 10\nexpect ok\n"
            "frames 2\n"
            "active RatePrompt\nexpect ok true\n"
            "timescale\nexpect ok 0.00100000005\n"
            "pref get MainmenuRateusCount\nexpect ok int 0\n"
            "urls\n"
            "click RatePrompt/Panel/Yes\nexpect ok\n"
            "timescale\nexpect ok 1\n"
            "urls\n"
            "frames 2\n"
            "active RatePrompt\nexpect ok true\n"
            "click RatePrompt/Panel/No\nexpect ok\n"
            "frames 2\n"
            "active RatePrompt\nexpect error no object RatePrompt\n");
    EXPECT_EQ(third.exitCode, 0) << Joined(third.answers) << Stderr();
    EXPECT_TRUE(
        third.Has("https://play.google.com/store/apps/details?id=com.lockhaulgames.lockhaul"))
        << Joined(third.answers);

    GameRun fourth = Run(noPrompt + "expect ok int 1\n");
    EXPECT_EQ(fourth.exitCode, 0) << Joined(fourth.answers) << Stderr();
}

TEST_F(MainMenuFlowTest, BackKeyOpensTheExitDialogAndNoClosesIt) {
    GameRun run =
        Run("wait-scene MainMenu 10\nexpect ok\n"
            "frames 2\n"
            "active Canvas/ExitDialog\nexpect ok false\n"
            "audio\n"
            "key back\n"
            "frames 2\n"
            "active Canvas/ExitDialog\nexpect ok true\n"
            "click Canvas/ExitDialog/Panel/No\nexpect ok\n"
            "active Canvas/ExitDialog\nexpect ok false\n"
            "timescale\nexpect ok 1\n"
            "scene\nexpect ok MainMenu\n");
    EXPECT_EQ(run.exitCode, 0) << Joined(run.answers) << Stderr();
    EXPECT_FALSE(run.Has("exit"));
}

TEST_F(MainMenuFlowTest, ExitButtonOpensTheDialogAndYesQuits) {
    GameRun run =
        Run("wait-scene MainMenu 10\nexpect ok\n"
            "frames 2\n"
            "click Canvas/MainPanel/ExitButton\nexpect ok\n"
            "active Canvas/ExitDialog\nexpect ok true\n"
            "click Canvas/ExitDialog/Panel/Yes\n"
            "scene\n");
    EXPECT_EQ(run.exitCode, 0) << Joined(run.answers) << Stderr();
    ASSERT_FALSE(run.answers.empty());
    EXPECT_EQ(run.answers.back(), "exit") << Joined(run.answers);
    EXPECT_EQ(run.answers[run.answers.size() - 2], "ok") << "the Yes click is answered first";
}

}  // namespace
}  // namespace lockhaul
