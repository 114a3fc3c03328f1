/*
 * Checks the controller that turns mission events into an outcome, a screen and a stored level.
 * The fixture gives it four hidden screens and a countdown of 10800 sixtieths, then calls its
 * operations directly, as the parking zone, cargo counter, timer and buttons would. Results are
 * read from the screens, the time scale, the preference store and the log. Sound, ads and scene
 * loading have no service here, so a request for one is seen as an error line in the log. Several
 * tests drive the same operation from tables in which -1 stands for a key that is not stored.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/game_constants.hpp"
#include "mission/game_manager.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/time.hpp"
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
        // The controller registers in this first frame. The countdown is started only afterwards,
        // so a test begins with the full 10800.
        engine.Frame(1.0 / 60.0);
        timer->StartTimer(10800);
        // Discards what set-up logged, so that tests which count or compare lines see only their
        // own.
        Log::TakeRecorded();
    }
    void TearDown() override { Log::SetEcho(true); }
    // Screens start hidden, so an active one after an operation was opened by that operation.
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

// One row of stored values and the unlocked count expected after a win. The key is left out for
// -1, so the controller's own default is what gets tested.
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
    // Level 0 is selected in each row, though up to 15 are unlocked: the new count comes from the
    // stored count and not from the level just won.
    Prefs::SetInt(GameConstants::SelectedLevel, 0);  // the level played is not consulted
    handler->GameCompleted();
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount, 1), c.expected);
    EXPECT_TRUE(complete->activeSelf());
    EXPECT_FALSE(timer->isRunning);
}

// With nothing stored the count is taken as 1 and becomes 2. With a total of 15, 14 becomes 15 and
// 15 stays. In the last row 7 is already above the total of 3 and is kept, not cut down.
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

// The unlock and the stopping of the countdown depend on the completion screen being set, while
// the ad request does not.
TEST_F(GameplaySceneHandlerTest, WithoutACompleteScreenNothingIsUnlockedButTheAdIsAsked) {
    handler->gameCompleteScreen = nullptr;
    handler->GameCompleted();
    EXPECT_FALSE(Prefs::HasKey(GameConstants::UnlockedLevelsCount));
    EXPECT_TRUE(timer->isRunning);
    bool asked = false;
    for (const Log::Line& line : Log::TakeRecorded()) {
        // No ad service is registered, so the request is recognised by the operation's name in the
        // error line.
        asked |= line.text.find("showGameCompleteAd") != std::string::npos;
    }
    EXPECT_TRUE(asked);
}

TEST_F(GameplaySceneHandlerTest, FailureShowsItsScreenAndStopsTheCountdown) {
    handler->GameFailed();
    EXPECT_TRUE(fail->activeSelf());
    EXPECT_FALSE(timeUp->activeSelf());
    EXPECT_FALSE(timer->isRunning);
}

// Running out of time has a screen of its own; the failure screen must stay closed.
TEST_F(GameplaySceneHandlerTest, TimeUpShowsItsScreenAndStopsTheCountdown) {
    handler->TimesUp();
    EXPECT_TRUE(timeUp->activeSelf());
    EXPECT_FALSE(fail->activeSelf());
    EXPECT_FALSE(timer->isRunning);
}

// What reports to the outcome controller: the parking zone, the cargo counter, the timer.
enum class Report { Parked, CargoLost, TimeUp };

void Send(GameplaySceneHandler& handler, Report report) {
    switch (report) {
        case Report::Parked:
            handler.GameCompleted();
            break;
        case Report::CargoLost:
            handler.GameFailed();
            break;
        case Report::TimeUp:
            handler.TimesUp();
            break;
    }
}

// A mission has one outcome: whatever is reported after the first result changes nothing.
struct OutcomeCase {
    const char* name;
    std::vector<Report> reports;
    bool completeShown;
    bool failShown;
    bool timeUpShown;
    int unlocked;  // "UnlockedLevelsCount" afterwards, -1: absent
    friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class OutcomeTest : public GameplaySceneHandlerTest,
                    public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, TheFirstResultIsFinal) {
    const OutcomeCase& c = GetParam();
    int ads = 0;
    for (Report report : c.reports) {
        Send(*handler, report);
        for (const Log::Line& line : Log::TakeRecorded()) {
            // The comparison adds 0 or 1, so this counts lines that mention an ad, not how often
            // the word occurs in them.
            ads += line.text.find("Ad") != std::string::npos;
        }
    }
    EXPECT_EQ(complete->activeSelf(), c.completeShown);
    EXPECT_EQ(fail->activeSelf(), c.failShown);
    EXPECT_EQ(timeUp->activeSelf(), c.timeUpShown);
    // The default of -1 keeps an absent key apart from a stored count; after a failure the key
    // must not have been written.
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount, -1), c.unlocked);
    EXPECT_TRUE(handler->outcomeDecided());
    EXPECT_FALSE(timer->isRunning);
    EXPECT_EQ(ads, 1) << "only the first result asks for an ad";
}

using R = Report;
// In the rows won first, the count goes from the default 1 to 2 and stays there; a second fill of
// the zone that counted again would give 3. In the rows lost first, parking later unlocks nothing.
// The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    GameplaySceneHandler, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"CargoLostAfterTheWin", {R::Parked, R::CargoLost}, true, false, false, 2},
        OutcomeCase{"TimeUpAfterTheWin", {R::Parked, R::TimeUp}, true, false, false, 2},
        OutcomeCase{
            "ParkedAfterTheCargoWasLost", {R::CargoLost, R::Parked}, false, true, false, -1},
        OutcomeCase{"ParkedAfterTheTimeRanOut", {R::TimeUp, R::Parked}, false, false, true, -1},
        OutcomeCase{"ASecondFillOfTheZone", {R::Parked, R::Parked}, true, false, false, 2},
        OutcomeCase{
            "CargoLostTwice", {R::CargoLost, R::CargoLost, R::TimeUp}, false, true, false, -1}),
    [](const ::testing::TestParamInfo<OutcomeCase>& row) { return std::string(row.param.name); });

TEST_F(GameplaySceneHandlerTest, AWinKeepsTheStarsOfTheSelectedLevel) {
    // The level's record: 10800 sixtieths, as the countdown was started with.
    GameObject* managerObject = engine.CreateObject("GameManager");
    // Inactive before the component is added, so the manager does not register or build a level
    // from its empty table. That is why its record is filled in and Instance is set by hand below.
    managerObject->SetActive(false);
    GameManager* manager = managerObject->AddComponent<GameManager>();
    manager->selectedLevelInfo.levelTime = 10800;
    GameManager::Instance = manager;
    LevelFailOnEmptyTrailer* cargo =
        engine.CreateObject("Cargo")->AddComponent<LevelFailOnEmptyTrailer>();
    cargo->TotalActiveObjects = 2;
    // Reports one lost piece out of an allowance of two, so the cargo is no longer complete but
    // the mission is not failed.
    cargo->ReduceTotalActiveObjects();
    Prefs::SetInt(GameConstants::SelectedLevel, 6);
    timer->CurrentTime = 6000;  // 56 % left, one crate lost: the third star needs all the cargo
    handler->GameCompleted();
    // The key ends in the selected level's index as stored, counted from 0.
    EXPECT_EQ(Prefs::GetInt("LevelStars6"), 2);
}

TEST_F(GameplaySceneHandlerTest, PauseHoldsTheWorldStillAndResumeContinuesIt) {
    // Seven frames of a sixtieth take 7 off the countdown: 10800 - 7 = 10793.
    for (int i = 0; i < 7; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    ASSERT_FLOAT_EQ(timer->CurrentTime, 10793);
    const double gameTime = engine.gameTime();
    handler->PauseButtonPressed();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_TRUE(handler->paused());
    EXPECT_FLOAT_EQ(engine.timeScale(), 0);
    // A full second of frames at time scale 0: the engine keeps running frames, but neither the
    // countdown nor the game time may move.
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10793);
    EXPECT_DOUBLE_EQ(engine.gameTime(), gameTime) << "game time stands still behind the pause menu";
    handler->ResumeButtonPressed();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_FALSE(handler->paused());
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
    // Seven more frames give 10793 - 7 = 10786, so the second spent in the menu is not made up for
    // after resuming.
    for (int i = 0; i < 7; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10786);
}

TEST_F(GameplaySceneHandlerTest, LeavingThePauseMenuGivesBackTheTimeScaleItFound) {
    for (const bool home : {true, false}) {
        // Neither 0 nor 1, so a scale that was put back can be told from one that was reset or
        // left paused.
        engine.SetTimeScale(0.001f);
        handler->PauseButtonPressed();
        // The second press finds the scale already at 0. It must not remember that 0 as the value
        // to restore, or the game would stay frozen after the menu is left.
        handler->PauseButtonPressed();
        ASSERT_FLOAT_EQ(engine.timeScale(), 0);
        if (home) {
            handler->HomeButtonPressed();
        } else {
            handler->RestartButtonPressed();
        }
        EXPECT_FLOAT_EQ(engine.timeScale(), 0.001f);
        EXPECT_FALSE(handler->paused());
    }
    // The scale found here is still 0.001, but Next does not give it back: the next level starts
    // at normal speed.
    handler->PauseButtonPressed();
    handler->NextButtonPressed();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
}

// The same two buttons without a pause before them: there is nothing to restore, so the scale must
// be left alone, and the selected level must survive for a restart.
TEST_F(GameplaySceneHandlerTest, HomeAndRestartKeepTheTimeScaleAndTheLevel) {
    engine.SetTimeScale(0.001f);
    Prefs::SetInt(GameConstants::SelectedLevel, 4);
    handler->HomeButtonPressed();
    handler->RestartButtonPressed();
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.001f);
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel), 4);
}

// Stored values before Next is pressed and the selected level expected afterwards, both counted
// from 0.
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

// An absent selection counts as level 0, so Next gives 1. Without a stored total, 13 still
// advances to 14, the last of fifteen levels.
INSTANTIATE_TEST_SUITE_P(GameplaySceneHandler, NextLevelTest,
                         ::testing::Values(NextCase{-1, -1, 1}, NextCase{0, 15, 1},
                                           NextCase{13, -1, 14}, NextCase{12, 15, 13}),
                         testing::CaseIndexName());

TEST_F(GameplaySceneHandlerTest, NextAfterTheLastLevelPicksOneOfTheFirstTenFromTheSeed) {
    std::set<int> picked;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        // Set again in each round, because the press before it replaced the stored level with its
        // pick.
        Prefs::SetInt(GameConstants::SelectedLevel, 14);
        Random::Seed(seed);
        handler->NextButtonPressed();
        const int level = Prefs::GetInt(GameConstants::SelectedLevel);
        // Seeding again repeats the same sequence, so the expected value is the first draw after
        // the seed. An additional draw in the controller ahead of the level pick would make the
        // two differ.
        Random::Seed(seed);
        EXPECT_EQ(level, Random::Range(0, 10)) << "seed " << seed;
        picked.insert(level);
    }
    // The seeds are fixed, so this does not depend on chance: over the 200 seeds each index from 0
    // to 9 has to turn up, and 10 must not, because the upper bound is exclusive.
    EXPECT_EQ(picked.size(), 10u);
    EXPECT_EQ(*picked.begin(), 0);
    EXPECT_EQ(*picked.rbegin(), 9);
}

// An edited store may hold any integer as the selected level; the next level is still one of the
// levels, never an overflow past the largest integer or a negative index.
TEST_F(GameplaySceneHandlerTest, NextFromAStoredLevelOutOfRangePicksAtRandom) {
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
    // Adding 1 to the first value would overflow, so the range has to be checked before the step.
    for (int stored : {2147483647, 2147483646, 15, -1, -2147483647 - 1}) {
        Prefs::SetInt(GameConstants::SelectedLevel, stored);
        const int index = GameplaySceneHandler::NextLevelIndex();
        EXPECT_GE(index, 0) << stored;
        EXPECT_LT(index, 10) << stored;
    }
    // The stored level count is just as editable.
    Prefs::SetInt(GameConstants::SelectedLevel, 3);
    // Level 3 is a valid selection, so only the total is extreme here. Both a step from 3 to 4 and
    // a random pick from 0 to 9 lie within the bounds below.
    for (int total : {-2147483647 - 1, 0, 2147483647}) {
        Prefs::SetInt(GameConstants::TotalLevels, total);
        const int index = GameplaySceneHandler::NextLevelIndex();
        EXPECT_GE(index, 0) << total;
        EXPECT_LE(index, 10) << total;
    }
}

// With a total of 5 the last index is 4, so the step to 5 is refused even though the full game has
// more levels.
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
    std::vector<std::string> errors;
    for (const Log::Line& line : Log::TakeRecorded()) {
        if (line.level == Log::Level::Error) {
            errors.push_back(line.text);
        }
    }
    // The second click finds the sound service missing again and says nothing new.
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "GameplaySceneHandler: no SoundAndMusicController is registered; "
                  "PlayButtonClickSound skipped",
                  "GameplaySceneHandler: no AdsHandler is registered; showGameCompleteAd skipped",
                  "GameplaySceneHandler: no LoadingManager is registered; LoadScene Gameplay "
                  "skipped"}));
    // Pausing had set the scale to 0, so 1 shows that Next reset it although its service calls
    // were skipped.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the steps without a service still ran";
}

}  // namespace
}  // namespace lockhaul
