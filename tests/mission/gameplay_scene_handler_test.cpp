#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/game_constants.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/store/prefs.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

// The outcome controller with its four screens and a running countdown; no persistent services,
// so their calls are error lines and the rest of each operation still runs.
class GameplaySceneHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        timer = engine.CreateObject("Timer")->AddComponent<Timer>();
        GameObject* canvas = engine.CreateObject("Canvas");
        complete = Screen("GameComplete", canvas);
        fail = Screen("GameFail", canvas);
        pause = Screen("Pause", canvas);
        timeUp = Screen("TimeUp", canvas);
        handler = canvas->AddComponent<GameplaySceneHandler>();
        handler->gameCompleteScreen = complete;
        handler->gameFailScreen = fail;
        handler->gamePauseScreen = pause;
        handler->timeUpScreen = timeUp;
        engine.Frame(1.0 / 60.0);
        timer->StartTimer(10800);
        Log::TakeRecorded();
    }
    void TearDown() override { Log::SetEcho(true); }
    GameObject* Screen(const char* name, GameObject* parent) {
        GameObject* screen = engine.CreateObject(name, &parent->transform());
        screen->SetActive(false);
        return screen;
    }

    Engine engine;
    Timer* timer = nullptr;
    GameplaySceneHandler* handler = nullptr;
    GameObject* complete = nullptr;
    GameObject* fail = nullptr;
    GameObject* pause = nullptr;
    GameObject* timeUp = nullptr;
};

TEST_F(GameplaySceneHandlerTest, RegistersWhenTheSceneStarts) {
    EXPECT_EQ(GameplaySceneHandler::Instance.Get(), handler);
}

struct UnlockCase {
    int total;     // -1: absent
    int unlocked;  // -1: absent
    int expected;
    friend void PrintTo(const UnlockCase& c, std::ostream* os) {
        *os << "total " << c.total << " unlocked " << c.unlocked;
    }
};

class UnlockTest : public GameplaySceneHandlerTest,
                   public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, CompletionUnlocksOneMoreLevelUpToTheTotal) {
    const UnlockCase& c = GetParam();
    if (c.total >= 0) {
        Prefs::SetInt(GameConstants::TotalLevels, c.total);
    }
    if (c.unlocked >= 0) {
        Prefs::SetInt(GameConstants::UnlockedLevelsCount, c.unlocked);
    }
    Prefs::SetInt(GameConstants::SelectedLevel, 0);  // the level played is not consulted
    handler->GameCompleted();
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount, 1), c.expected);
    EXPECT_TRUE(complete->activeSelf());
    EXPECT_FALSE(timer->isRunning);
}

INSTANTIATE_TEST_SUITE_P(GameplaySceneHandler, UnlockTest,
                         ::testing::Values(UnlockCase{-1, -1, 2}, UnlockCase{15, 5, 6},
                                           UnlockCase{15, 14, 15}, UnlockCase{15, 15, 15},
                                           UnlockCase{-1, 15, 15}, UnlockCase{3, 7, 7}),
                         testing::CaseIndexName());

TEST_F(GameplaySceneHandlerTest, WithFifteenUnlockedCompletionWritesNothing) {
    handler->GameCompleted();
    Prefs::SetInt(GameConstants::UnlockedLevelsCount, 15);
    handler->GameCompleted();
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount), 15);
    EXPECT_FALSE(Prefs::HasKey(GameConstants::TotalLevels));
}

TEST_F(GameplaySceneHandlerTest, WithoutACompleteScreenNothingIsUnlockedButTheAdIsAsked) {
    handler->gameCompleteScreen = nullptr;
    handler->GameCompleted();
    EXPECT_FALSE(Prefs::HasKey(GameConstants::UnlockedLevelsCount));
    EXPECT_TRUE(timer->isRunning);
    bool asked = false;
    for (const Log::Line& line : Log::TakeRecorded()) {
        asked |= line.text.find("showGameCompleteAd") != std::string::npos;
    }
    EXPECT_TRUE(asked);
}

TEST_F(GameplaySceneHandlerTest, FailureAndTimeUpShowTheirScreensAndStopTheCountdown) {
    handler->GameFailed();
    EXPECT_TRUE(fail->activeSelf());
    EXPECT_FALSE(timeUp->activeSelf());
    EXPECT_FALSE(timer->isRunning);
    timer->ResumeTimer();
    handler->TimesUp();
    EXPECT_TRUE(timeUp->activeSelf());
    EXPECT_FALSE(timer->isRunning);
}

TEST_F(GameplaySceneHandlerTest, ResultsDoNotExcludeEachOther) {
    handler->GameFailed();
    handler->GameCompleted();
    EXPECT_TRUE(fail->activeSelf());
    EXPECT_TRUE(complete->activeSelf());
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount), 2);
}

TEST_F(GameplaySceneHandlerTest, PauseStopsOnlyTheCountdownAndResumeContinuesIt) {
    for (int i = 0; i < 7; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    ASSERT_FLOAT_EQ(timer->CurrentTime, 10793);
    handler->PauseButtonPressed();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10793);
    engine.SetTimeScale(0.001f);
    handler->ResumeButtonPressed();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
    for (int i = 0; i < 7; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10786);
}

TEST_F(GameplaySceneHandlerTest, HomeAndRestartKeepTheTimeScaleAndTheLevel) {
    engine.SetTimeScale(0.001f);
    Prefs::SetInt(GameConstants::SelectedLevel, 4);
    handler->HomeButtonPressed();
    handler->RestartButtonPressed();
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.001f);
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel), 4);
}

struct NextCase {
    int selected;  // -1: absent
    int total;     // -1: absent
    int expected;
    friend void PrintTo(const NextCase& c, std::ostream* os) {
        *os << "selected " << c.selected << " total " << c.total;
    }
};

class NextLevelTest : public GameplaySceneHandlerTest,
                      public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextLevelTest, NextAdvancesTheSelectedLevel) {
    const NextCase& c = GetParam();
    if (c.selected >= 0) {
        Prefs::SetInt(GameConstants::SelectedLevel, c.selected);
    }
    if (c.total >= 0) {
        Prefs::SetInt(GameConstants::TotalLevels, c.total);
    }
    engine.SetTimeScale(0.001f);
    handler->NextButtonPressed();
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel, -1), c.expected);
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(GameplaySceneHandler, NextLevelTest,
                         ::testing::Values(NextCase{-1, -1, 1}, NextCase{0, 15, 1},
                                           NextCase{13, -1, 14}, NextCase{12, 15, 13}),
                         testing::CaseIndexName());

TEST_F(GameplaySceneHandlerTest, NextAfterTheLastLevelPicksOneOfTheFirstTenFromTheSeed) {
    std::set<int> picked;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Prefs::SetInt(GameConstants::SelectedLevel, 14);
        Random::Seed(seed);
        handler->NextButtonPressed();
        const int level = Prefs::GetInt(GameConstants::SelectedLevel);
        Random::Seed(seed);
        EXPECT_EQ(level, Random::Range(0, 10)) << "seed " << seed;
        picked.insert(level);
    }
    EXPECT_EQ(picked.size(), 10u);
    EXPECT_EQ(*picked.begin(), 0);
    EXPECT_EQ(*picked.rbegin(), 9);
}

TEST_F(GameplaySceneHandlerTest, NextBeyondASmallerTotalAlsoPicksAtRandom) {
    Prefs::SetInt(GameConstants::TotalLevels, 5);
    Prefs::SetInt(GameConstants::SelectedLevel, 4);
    Random::Seed(7);
    const int index = GameplaySceneHandler::NextLevelIndex();
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 10);
}

TEST_F(GameplaySceneHandlerTest, MissingServicesAreErrorLinesNotCrashes) {
    handler->PauseButtonPressed();
    handler->NextButtonPressed();
    int errors = 0;
    for (const Log::Line& line : Log::TakeRecorded()) {
        errors += line.level == Log::Level::Error;
    }
    EXPECT_GE(errors, 4) << "click, ad, click, load";
}

}  // namespace
}  // namespace lockhaul
