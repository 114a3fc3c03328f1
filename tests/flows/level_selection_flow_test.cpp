// The level-selection screen and the shop played through the real game, headless, from a fresh
// installation: real scenes, real store, the automation driver's commands.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lockhaul {
namespace {

struct GameRun {
    std::vector<std::string> answers;
    int exitCode = -1;

    std::string Transcript() const {
        std::string all;
        for (const std::string& answer : answers) {
            all += answer + "\n";
        }
        return all;
    }
    bool HasFailedExpect() const {
        for (const std::string& answer : answers) {
            if (answer.starts_with("error expected")) {
                return true;
            }
        }
        return false;
    }
};

class LevelSelectionFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("lockhaul-levelselection-flow-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    /// Runs the game on `script` with the test's data folder (one installation for all runs).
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
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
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

    void ExpectPassed(const GameRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.Transcript();
        EXPECT_FALSE(run.HasFailedExpect()) << run.Transcript();
    }

    static bool ShipsGameplay() {
        return std::filesystem::exists(std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "scenes" /
                                       "Gameplay.json");
    }

    std::filesystem::path dir_;
};

// From the splash through the main menu's start button into level selection.
constexpr const char* kEnterLevelSelection = R"(
wait-scene MainMenu 20
expect ok
call MainMenuButtonsHandler.StartButtonPressed
expect ok
wait-scene LevelSelection 20
expect ok
frames 2
)";

TEST_F(LevelSelectionFlowTest, AFreshInstallationOpensOnlyTheFirstLevelAndPlaysIt) {
    std::string script = kEnterLevelSelection;
    script += R"(
active Canvas/LevelButtons
expect ok true
text Canvas/LevelButtons/Level1/LockText
expect ok "UNLOCK"
text Canvas/LevelButtons/Level2/LockText
expect ok "LOCKED"
text Canvas/LevelButtons/Level15/LockText
expect ok "LOCKED"
get Canvas/LevelButtons/Level2/LockText:Text.color
expect ok [1,0,0,1]
get Canvas/LevelButtons/Level1/LockText:Text.color
expect ok [0,0,0,1]
click Canvas/LevelButtons/Level2
expect error not interactable
click Canvas/LevelButtons/Level1
expect ok
pref get SelectedLevel
expect ok int 0
pref get TotalLevels
expect ok int 15
click Canvas/Next
expect ok
)";
    if (ShipsGameplay()) {
        script += "wait-scene Gameplay 30\nexpect ok\n";
    } else {
        script += "frames 5\nget LoadingManager.SceneToLoad\nexpect ok \"Gameplay\"\n";
    }
    script += "pref get SelectedLevel\nexpect ok int 0\n";
    ExpectPassed(Run(script));
}

TEST_F(LevelSelectionFlowTest, APickIsStoredAndForgottenOnTheNextVisit) {
    std::string script = "pref set UnlockedLevelsCount int 3\n";
    script += kEnterLevelSelection;
    script += R"(
text Canvas/LevelButtons/Level3/LockText
expect ok "UNLOCK"
click Canvas/LevelButtons/Level4
expect error not interactable
click Canvas/LevelButtons/Level3
expect ok
pref get SelectedLevel
expect ok int 2
click Canvas/Back
expect ok
)";
    script += kEnterLevelSelection;
    script += "pref get SelectedLevel\nexpect ok int 0\n";
    ExpectPassed(Run(script));
}

/// The path of the first object named `name` under an object named `parent` in a `tree` block.
std::string FindInTree(const std::vector<std::string>& answers, const std::string& parent,
                       const std::string& name) {
    std::vector<std::string> stack;
    for (const std::string& line : answers) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line == ".") {
            continue;
        }
        std::string objectName = line.substr(indent);
        objectName = objectName.substr(0, objectName.find(" ["));
        const size_t depth = indent / 2;
        stack.resize(depth);
        stack.push_back(objectName);
        if (objectName == name && depth > 0 && stack[depth - 1] == parent) {
            std::string path;
            for (const std::string& part : stack) {
                path += (path.empty() ? "" : "/") + part;
            }
            return path;
        }
    }
    return {};
}

TEST_F(LevelSelectionFlowTest, APurchaseTakesThePriceWithoutABalanceCheckAndOpensTheVehicle) {
    const GameRun layout = Run("wait-scene MainMenu 20\nframes 2\ntree\n");
    ASSERT_EQ(layout.exitCode, 0);
    const std::string truck = FindInTree(layout.answers, "Panel", "Truck1");
    const std::string van = FindInTree(layout.answers, "Panel", "Van2");
    ASSERT_FALSE(truck.empty()) << "the main menu shows the shop\n" << layout.Transcript();
    ASSERT_FALSE(van.empty());

    std::ostringstream script;
    script << "pref set TotalCoins int 2000\n"
           << "wait-scene MainMenu 20\nframes 2\n"
           << "pref get 0Truck0\nexpect ok int 1\n"
           << "pref get 0Van0\nexpect ok int 1\n"
           << "pref get 0Truck1\nexpect ok absent\n"
           << "text " << truck << "/Price\nexpect ok \"1500\"\n"
           << "active " << truck << "/Lock\nexpect ok true\n"
           << "click " << truck << "/Buy\nexpect ok\n"
           << "pref get TotalCoins\nexpect ok int 500\n"
           << "pref get 0Truck1\nexpect ok int 1\n"
           << "active " << truck << "/Lock\nexpect ok false\n"
           << "active " << truck << "/Buy\nexpect ok false\n"
           << "active " << truck << "/Owned\nexpect ok true\n"
           // 6000 coins with 500 left: bought all the same.
           << "click " << van << "/Buy\nexpect ok\n"
           << "pref get TotalCoins\nexpect ok int -5500\n"
           << "pref get 0Van2\nexpect ok int 1\n";
    ExpectPassed(Run(script.str()));

    // The next start shows both as open.
    std::ostringstream again;
    again << "wait-scene MainMenu 20\nframes 2\n"
          << "active " << truck << "/Lock\nexpect ok false\n"
          << "active " << van << "/Owned\nexpect ok true\n"
          << "pref get TotalCoins\nexpect ok int -5500\n";
    ExpectPassed(Run(again.str()));
}

}  // namespace
}  // namespace lockhaul
