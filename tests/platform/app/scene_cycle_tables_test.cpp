// Menu -> level -> menu again and again in one process, through the driver on the real scenes:
// what the engine keeps from one scene to the next must stop growing once the levels have been
// seen, so that a long session's memory stays flat.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/automation_driver.hpp"
#include "platform/app/game_start.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/object.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

// What a scene change could leave behind, counted back at the main menu.
struct Tables {
    size_t objects = 0;
    size_t handleSlots = 0;

    bool operator==(const Tables&) const = default;
};

void PrintTo(const Tables& t, std::ostream* out) {
    *out << "objects " << t.objects << ", handle slots " << t.handleSlots;
}

class SceneCycleTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        Application::ResetQuit();
        Engine::Options options;
        options.deterministicLoads = true;
        engine_ = std::make_unique<Engine>(options);
        ASSERT_TRUE(StartGame(*engine_, "Splash"));
        Run("wait-scene MainMenu 20\n");
    }
    void TearDown() override {
        engine_.reset();
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    std::string Run(const std::string& script) {
        AutomationDriver driver(*engine_, 1.0 / 60.0);
        std::istringstream in(script);
        std::ostringstream out;
        driver.Run(in, out);
        return out.str();
    }

    // One visit of `level` from the main menu and back, as a player's pause -> home.
    void Cycle(int level) {
        const std::string answers = Run("pref set SelectedLevel int " + std::to_string(level) +
                                        "\n"
                                        "call LoadingManager.LoadScene \"Gameplay\"\n"
                                        "wait-scene Gameplay 20\nexpect ok\n"
                                        "frames 2\n"
                                        "click Canvas/ObjectiveScreen/Panel/Close\nexpect ok\n"
                                        "frames 10\n"
                                        "click Canvas/HUD/PauseButton\nexpect ok\n"
                                        "click Canvas/PauseScreen/Panel/Home\nexpect ok\n"
                                        "wait-scene MainMenu 20\nexpect ok\n"
                                        "frames 2\n");
        ASSERT_EQ(answers.find("error"), std::string::npos) << answers;
    }

    Tables Count() {
        Tables tables;
        tables.objects = engine_->objectCount();
        tables.handleSlots = HandleTable::SlotCount();
        return tables;
    }

    std::unique_ptr<Engine> engine_;
};

constexpr int kLevels[] = {0, 14, 7};

TEST_F(SceneCycleTablesTest, ASecondRoundOfTheSameLevelsLeavesTheEnginesTablesAsTheFirst) {
    for (int level : kLevels) {
        Cycle(level);
    }
    const Tables afterFirstRound = Count();
    for (int level : kLevels) {
        Cycle(level);
    }
    EXPECT_EQ(Count(), afterFirstRound);
}

}  // namespace
}  // namespace lockhaul
