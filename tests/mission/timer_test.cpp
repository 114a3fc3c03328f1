/*
 * Checks the mission countdown: its text, its ticks, its pauses and the hurry hint. Time is held
 * in sixtieths of a second, and a running timer takes off 7 of them every 7/60 s of game time,
 * which is seven frames at normal speed. The scene tests set Timer's fields or call its methods,
 * step whole frames, then read the label, the hint and the time-up screen. After a tick the label
 * and hint follow on the next frame, which is why some tests run one more frame before they look.
 * The end of time goes through the outcome controller, which pauses the timer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/gameplay_scene_handler.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "support/case_names.hpp"
#include "support/engine_test.hpp"

namespace lockhaul {
namespace {

struct FormatCase {
    float remaining;
    const char* shown;
    friend void PrintTo(const FormatCase& c, std::ostream* os) {
        *os << "remaining " << c.remaining;
    }
};

class TimerFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimerFormatTest, ShowsMinutesAndSecondsOfTheRemainingSixtieths) {
    EXPECT_EQ(Timer::FormatRemaining(GetParam().remaining), GetParam().shown);
}

// Parts of a second are cut off, not rounded: 10793 / 60 is 179.88, shown as 02:59, and 59.9 is
// still 00:00. Values below zero show as zero. 90000 is 1500 s or 25 minutes, and 25 modulo 24
// leaves 01:00.
INSTANTIATE_TEST_SUITE_P(Timer, TimerFormatTest,
                         ::testing::Values(FormatCase{10800, "03:00"}, FormatCase{10793, "02:59"},
                                           FormatCase{10744, "02:59"}, FormatCase{3540, "00:59"},
                                           FormatCase{3600, "01:00"}, FormatCase{59.9f, "00:00"},
                                           FormatCase{60, "00:01"}, FormatCase{700, "00:11"},
                                           FormatCase{0, "00:00"}, FormatCase{-4, "00:00"},
                                           // 25 minutes shows its minutes modulo 24.
                                           FormatCase{90000, "01:00"}, FormatCase{86399, "23:59"}),
                         testing::CaseIndexName());

// A scene with a timer, its label and hint, and an outcome controller whose time-up screen shows
// when the timer reports the end of time.
class TimerTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        GameObject* timerObject = engine.CreateObject("Timer");
        label = engine.CreateObject("TimerText")->AddComponent<Text>();
        hurry = engine.CreateObject("HurryText");
        timer = timerObject->AddComponent<Timer>();
        timer->TimerText = label;
        timer->HurryText = hurry;
        timeUp = engine.CreateObject("TimeUpScreen");
        timeUp->SetActive(false);
        handler = engine.CreateObject("Handler")->AddComponent<GameplaySceneHandler>();
        handler->timeUpScreen = timeUp;
        // The label, the hint and the time-up screen are wired up before this frame, so the timer
        // finds them when the scene starts. The hint object is created active and is hidden by the
        // time this frame is over.
        Frames(1);  // the scene starts
        Log::TakeRecorded();
    }
    // Runs frames until the hint's hold-back after the scene start is over.
    void PassHoldBack() { Frames(300); }
    int Count(const std::string& text) {
        int count = 0;
        for (const Log::Line& line : Log::TakeRecorded()) {
            // Whole lines are compared, so a line with more text around the message does not
            // count.
            count += line.text == text;
        }
        return count;
    }

    Timer* timer = nullptr;
    Text* label = nullptr;
    GameObject* hurry = nullptr;
    GameObject* timeUp = nullptr;
    GameplaySceneHandler* handler = nullptr;
};

TEST_F(TimerTest, RegistersWhenCreatedAndIsStoppedWhenTheSceneStarts) {
    EXPECT_EQ(Timer::Instance.Get(), timer);
    EXPECT_FALSE(timer->isRunning);
    EXPECT_FALSE(hurry->activeSelf());
    EXPECT_EQ(label->text(), "00:00");
}

TEST_F(TimerTest, CountsDownSixtyASecondInTicksOfSeven) {
    timer->StartTimer(10800);
    EXPECT_EQ(label->text(), "03:00");
    Frames(6);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10800);
    Frames(1);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10793) << "first tick 7/60 s after the start";
    Frames(1);
    EXPECT_EQ(label->text(), "02:59") << "the label follows on the next frame";
    // By now 60 frames have passed since the start, which hold 8 full periods of 7: 10800 - 8 * 7
    // = 10744.
    Frames(52);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10744) << "one second holds 8 ticks";
    EXPECT_EQ(label->text(), "02:59");
}

TEST_F(TimerTest, StartingAgainReplacesTheRunningCountdown) {
    timer->StartTimer(10800);
    Frames(5);
    timer->StartTimer(5000);
    // The first countdown's tick was due two frames after the restart, so it would show up within
    // these six.
    Frames(6);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 5000) << "the old tick is gone";
    Frames(1);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 4993);
    Frames(7);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 4986) << "one tick per period, not two";
}

TEST_F(TimerTest, StartingWithSevenEndsOnTheFirstTick) {
    timer->StartTimer(7);
    Frames(6);
    EXPECT_FALSE(timeUp->activeSelf());
    Frames(1);
    EXPECT_TRUE(timeUp->activeSelf());
    EXPECT_FALSE(timer->isRunning) << "the outcome controller pauses the timer";
    EXPECT_EQ(Count("Time's Up . . . . .. . . . .  ."), 1);
}

TEST_F(TimerTest, AnEndBelowZeroShowsZeroAndReportsOnce) {
    timer->StartTimer(3);
    // Sixty frames span eight tick periods; a tick that went on after the end would move the time
    // below -4 or log the message again.
    Frames(60);
    // 3 - 7 gives -4, and the time keeps that value; only the shown text stops at zero.
    EXPECT_FLOAT_EQ(timer->CurrentTime, -4);
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(Count("Time's Up . . . . .. . . . .  ."), 1);
}

TEST_F(TimerTest, TimeUpWithoutAnOutcomeControllerLeavesTheTickCancelledAndStillRunning) {
    handler->gameObject().SetActive(false);
    engine.DestroyImmediate(&handler->gameObject());
    // The first tick brings 7 to 0 and cancels itself. It is the outcome controller that clears
    // isRunning, so with none in the scene the flag stays set although nothing ticks.
    timer->StartTimer(7);
    Frames(30);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 0) << "no tick after the end";
    EXPECT_TRUE(timer->isRunning);
}

TEST_F(TimerTest, PausingTwiceOrResumingARunningCountdownChangesNothing) {
    timer->StartTimer(700 + 7 * 10);
    timer->ResumeTimer();  // already running: no second tick
    // One tick takes 770 to 763; a second one started by ResumeTimer would have given 756.
    Frames(7);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 763);
    timer->PauseTimer();
    timer->PauseTimer();
    Frames(60);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 763);
    EXPECT_FALSE(timer->isRunning);
}

TEST_F(TimerTest, ResumeWaitsAFullTickPeriod) {
    timer->StartTimer(10800);
    Frames(10);  // one tick, and 3 frames into the next period
    timer->PauseTimer();
    Frames(20);
    timer->ResumeTimer();
    // Had the 3 frames before the pause been kept, the tick would come on the fourth of these
    // frames.
    Frames(6);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10793) << "the part of a period before the pause is lost";
    Frames(1);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10786);
}

TEST_F(TimerTest, ResumeBeforeAnyStartTicksFromZeroIntoTimeUp) {
    // With the time still at zero, the first tick goes to -7, which already counts as the end.
    timer->ResumeTimer();
    Frames(7);
    EXPECT_TRUE(timeUp->activeSelf());
}

TEST_F(TimerTest, HurryHintShowsOnceWhenTheTimeEntersItsWindow) {
    PassHoldBack();
    timer->StartTimer(721);  // 714, 707, 700: in the window on the third tick
    Frames(21);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 700);
    EXPECT_FALSE(hurry->activeSelf());
    Frames(1);
    EXPECT_TRUE(hurry->activeSelf()) << "the label of the next frame shows it";
    // The hint showed one frame before, so it is still up 299 frames later and goes on the 300th.
    // The countdown is then at 399, far below the window, so nothing brings it back.
    Frames(299);
    EXPECT_TRUE(hurry->activeSelf());
    Frames(1);
    EXPECT_FALSE(hurry->activeSelf()) << "hidden 5 s after it showed";
    Frames(600);
    EXPECT_FALSE(hurry->activeSelf()) << "the time is below the window by now";
}

TEST_F(TimerTest, HurryWindowBoundsAreExclusiveBelowAndInclusiveAbove) {
    PassHoldBack();
    // The countdown is not running, so each value set here stays put until the label's frame looks
    // at it. The upper bound itself, 700, is covered by the test above.
    timer->CurrentTime = 650;
    Frames(1);
    EXPECT_FALSE(hurry->activeSelf());
    timer->CurrentTime = 701;
    Frames(1);
    EXPECT_FALSE(hurry->activeSelf());
    timer->CurrentTime = 650.5f;
    Frames(1);
    EXPECT_TRUE(hurry->activeSelf());
}

TEST_F(TimerTest, HurryHintIsHeldBackForFiveSecondsAfterTheSceneStarts) {
    timer->CurrentTime = 690;  // stopped inside the window
    // With the frame run in SetUp this makes 299, one short of the 300 frames of the hold-back.
    Frames(298);
    EXPECT_FALSE(hurry->activeSelf());
    Frames(3);
    EXPECT_TRUE(hurry->activeSelf()) << "released by InitHurry 5 s after the start";
}

TEST_F(TimerTest, AStoppedCountdownInTheWindowShowsTheHintAgainAfterEachHide) {
    PassHoldBack();
    timer->CurrentTime = 690;
    Frames(1);
    ASSERT_TRUE(hurry->activeSelf());
    std::vector<bool> shown;
    // The hint hides on the 300th of these frames and is shown again on the 301st, because the
    // time still stands at 690. The loop runs two frames past the hide to see both changes.
    for (int i = 0; i < 302; ++i) {
        Frames(1);
        shown.push_back(hurry->activeSelf());
    }
    int hiddenFrames = 0;
    for (bool s : shown) {
        hiddenFrames += !s;
    }
    EXPECT_EQ(hiddenFrames, 1) << "a one-frame gap every 5 s";
    EXPECT_TRUE(shown.back());
}

TEST_F(TimerTest, LeavingTheWindowUpwardsHidesTheHintAtOnce) {
    PassHoldBack();
    timer->CurrentTime = 690;
    Frames(1);
    ASSERT_TRUE(hurry->activeSelf());
    timer->StartTimer(10800);
    // No frame runs in between: StartTimer itself updates the hint, without waiting for the next
    // label.
    EXPECT_FALSE(hurry->activeSelf());
    EXPECT_FALSE(timer->isHurry);
}

TEST_F(TimerTest, AMissingHintIsSkipped) {
    timer->HurryText = nullptr;
    PassHoldBack();
    timer->CurrentTime = 690;
    // This is longer than one 5 s showing, so both the show and the hide have been due without a
    // hint object, and neither may log anything.
    Frames(400);
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

TEST_F(TimerTest, TheCountdownStretchesWithTheTimeScale) {
    timer->StartTimer(10800);
    engine.SetTimeScale(0.5f);
    // At half speed the 7/60 s period takes 14 frames, so 13 are one too few.
    Frames(13);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10800);
    Frames(1);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 10793);
}

TEST_F(TimerTest, ResetTimerRestoresMaxTime) {
    timer->MaxTime = 5000;
    timer->ResetTimer();
    EXPECT_FLOAT_EQ(timer->CurrentTime, 5000);
}

}  // namespace
}  // namespace lockhaul
