/*
 * Steps the engine frame by frame with a fixed frame length and checks on which frame delayed
 * calls and coroutines run. The fixture owns an Engine and one object with a Ticker, whose
 * counters show how often a named call ran; a Walker's step list shows how far its coroutine got
 * and on which frame. A test schedules work, advances time through RunFrames and compares the
 * result with a hand-counted number of frames. Named calls are looked up by string, so the
 * operations have to be registered for the component first.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/routine.hpp"

namespace lockhaul {

class Ticker : public Component {
public:
    int ticks = 0;
    int once = 0;
    double lastTickTime = 0;
    void Tick() {
        ++ticks;
        lastTickTime = Time::time();
    }
    void Once() { ++once; }
    // Cancels its own schedule while that schedule's call is still running. The count goes up
    // first, so a single run leaves ticks at 1.
    void StopSelf() {
        ++ticks;
        CancelInvoke("StopSelf");
    }
};

LOCKHAUL_COMPONENT(Ticker, operation("Tick", &Ticker::Tick), operation("Once", &Ticker::Once),
                   operation("StopSelf", &Ticker::StopSelf));

namespace {

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The log is shared by the whole process, so lines left by an earlier test are dropped
        // before this one reads it.
        Log::TakeRecorded();
        ticker = engine.CreateObject("T")->AddComponent<Ticker>();
    }
    void TearDown() override { Log::SetEcho(true); }
    // The step is unscaled time: at a time scale of 0.5, 60 default frames are one real second but
    // half a game second.
    void RunFrames(int n, double step = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(step);
        }
    }
    Engine engine;
    Ticker* ticker = nullptr;
};

TEST_F(TimingTest, InvokeRunsOnceAfterItsDelayInGameTime) {
    ticker->Invoke("Once", 1.0f);
    // At 1/60 s a frame, a delay of 1 s falls due on frame 60. The 120 frames after that would
    // expose a call that repeats.
    RunFrames(59);
    EXPECT_EQ(ticker->once, 0);
    RunFrames(1);
    EXPECT_EQ(ticker->once, 1);
    RunFrames(120);
    EXPECT_EQ(ticker->once, 1);
}

TEST_F(TimingTest, InvokeStretchesWithTheTimeScale) {
    engine.SetTimeScale(0.5f);
    ticker->Invoke("Once", 1.0f);
    // Half speed adds 1/120 s of game time per frame, so one game second takes 120 frames.
    RunFrames(119);
    EXPECT_EQ(ticker->once, 0);
    RunFrames(1);
    EXPECT_EQ(ticker->once, 1);
}

TEST_F(TimingTest, RepeatingCallKeepsItsPeriodAcrossFrames) {
    // A countdown tick of 7/60 s: one second of game time holds 8 ticks.
    ticker->InvokeRepeating("Tick", 7.0f / 60.0f, 7.0f / 60.0f);
    RunFrames(7);
    EXPECT_EQ(ticker->ticks, 1) << "the first tick is due after exactly 7 frames";
    // Frames now total 60, and ticks fall on frames 7, 14 and so on up to 56, which makes 8. A
    // period rounded up by even one frame would give 7.
    RunFrames(53);
    EXPECT_EQ(ticker->ticks, 8);
}

TEST_F(TimingTest, NamedCallsRunOnHiddenObjectsAndDieWithTheirComponent) {
    ticker->Invoke("Once", 0.5f);
    ticker->gameObject().SetActive(false);
    // Half a second is 30 frames; the extra one leaves room for rounding of the delay.
    RunFrames(31);
    EXPECT_EQ(ticker->once, 1) << "hiding the object does not cancel the call";

    GameObject* other = engine.CreateObject("Other");
    Ref<Ticker> doomed(other->AddComponent<Ticker>());
    doomed->InvokeRepeating("Tick", 0.1f, 0.1f);
    engine.DestroyImmediate(other);
    RunFrames(30);  // must not touch the freed component
    EXPECT_EQ(engine.invokes().size(), 0u);
}

TEST_F(TimingTest, CancelInvokeStopsOnlyThatOperation) {
    ticker->InvokeRepeating("Tick", 0.1f, 0.1f);
    ticker->Invoke("Once", 0.2f);
    EXPECT_TRUE(ticker->IsInvoking("Tick"));
    ticker->CancelInvoke("Tick");
    EXPECT_FALSE(ticker->IsInvoking("Tick"));
    // Half a second would have held several ticks at 0.1 s, while the single call at 0.2 s still
    // has to run.
    RunFrames(30);
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_EQ(ticker->once, 1);
}

TEST_F(TimingTest, ARepeatingCallCanCancelItselfFromInside) {
    ticker->InvokeRepeating("StopSelf", 0.1f, 0.1f);
    RunFrames(60);
    EXPECT_EQ(ticker->ticks, 1);
}

TEST_F(TimingTest, UnknownOperationIsAnErrorAndSchedulesNothing) {
    ticker->Invoke("NoSuchThing", 0.1f);
    EXPECT_EQ(engine.invokes().size(), 0u);
    auto lines = Log::TakeRecorded();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().text.find("NoSuchThing"), std::string::npos);
}

class Walker : public Component {
public:
    std::vector<std::string> steps;
    // Each co_await suspends the routine, and the text pushed after it holds the frame number on
    // which it resumed. The part before the first co_await needs no frame at all.
    Routine Walk() {
        steps.push_back("first");
        co_await NextFrame{};
        steps.push_back("second@" + std::to_string(Time::frameCount()));
        co_await Seconds{1.0f};
        steps.push_back("game@" + std::to_string(Time::frameCount()));
        co_await RealtimeSeconds{1.0f};
        steps.push_back("real@" + std::to_string(Time::frameCount()));
    }
};

TEST_F(TimingTest, RoutineWaitsForFramesGameTimeAndRealTime) {
    auto* walker = engine.CreateObject("W")->AddComponent<Walker>();
    engine.SetTimeScale(0.5f);
    walker->StartRoutine(walker->Walk());
    EXPECT_EQ(walker->steps, std::vector<std::string>{"first"}) << "the first step runs at once";
    RunFrames(1);
    ASSERT_EQ(walker->steps.size(), 2u);
    EXPECT_EQ(walker->steps[1], "second@1");
    // This ends at frame 201, past the last step at 181, so the finished routine must also have
    // left the engine's list.
    RunFrames(200);
    // One game second at half speed is 120 frames; one real second is 60 more.
    EXPECT_EQ(walker->steps,
              (std::vector<std::string>{"first", "second@1", "game@121", "real@181"}));
    EXPECT_EQ(engine.routines().size(), 0u);
}

TEST_F(TimingTest, RoutinesStopWhenTheObjectIsDeactivatedOrStopped) {
    auto* walker = engine.CreateObject("W")->AddComponent<Walker>();
    walker->StartRoutine(walker->Walk());
    walker->gameObject().SetActive(false);
    // Activating the object again must not revive the routine: 300 frames would be enough for it
    // to finish.
    walker->gameObject().SetActive(true);
    RunFrames(300);
    EXPECT_EQ(walker->steps, std::vector<std::string>{"first"});

    walker->steps.clear();
    walker->StartRoutine(walker->Walk());
    walker->StopAllRoutines();
    RunFrames(300);
    EXPECT_EQ(walker->steps, std::vector<std::string>{"first"});
    EXPECT_EQ(engine.routines().size(), 0u);
}

TEST_F(TimingTest, RoutineOfADestroyedComponentIsDropped) {
    GameObject* object = engine.CreateObject("W");
    auto* walker = object->AddComponent<Walker>();
    walker->StartRoutine(walker->Walk());
    engine.Destroy(object);
    RunFrames(5);
    EXPECT_EQ(engine.routines().size(), 0u);
}

}  // namespace
}  // namespace lockhaul
