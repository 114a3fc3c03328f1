/*
 * Exercises ServiceCall::Run, which calls a function on a registered service or, when there is
 * none, skips it and logs an error naming the caller, the service and the operation. The tests ask
 * for a Timer or a LoadingManager on behalf of small Caller components and look at the return
 * value, a call counter and the error lines. Reading the errors also empties them, so each check
 * covers what was logged since the previous one.
 */
#include "core/service_call.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/loading_manager.hpp"
#include "mission/timer.hpp"
#include "support/engine_test.hpp"
#include "support/log_lines.hpp"

namespace lockhaul::testing {
namespace {

// A caller of a type no scene file names: its lines name its object.
class Caller : public Component {};

class ServiceCallTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Log::TakeRecorded();
    }

    Caller& MakeCaller(const std::string& name) {
        return *engine.CreateObject(name)->AddComponent<Caller>();
    }

    // Asks the timer to pause on behalf of `caller`; whether it ran.
    bool PauseTimer(const Caller& caller) {
        // The function passed in just counts, so the test sees whether the service was reached
        // without running the timer's own pause.
        return ServiceCall::Run(caller, Timer::Instance, "PauseTimer",
                                [this](Timer&) { ++timerCalls; });
    }
    bool HideLoading(const Caller& caller) {
        return ServiceCall::Run(caller, LoadingManager::Instance, "HideLoading",
                                [](LoadingManager&) {});
    }

    static std::vector<std::string> Errors() { return TakeLogLines(Log::Level::Error); }

    int timerCalls = 0;
};

TEST_F(ServiceCallTest, ARegisteredServiceIsCalledWithoutALine) {
    Caller& caller = MakeCaller("Screen");
    engine.CreateObject("Timer")->AddComponent<Timer>();
    ASSERT_TRUE(Timer::Instance);
    EXPECT_TRUE(PauseTimer(caller));
    EXPECT_EQ(timerCalls, 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ServiceCallTest, AMissingServiceSkipsTheCallAndSaysWhoSkippedWhat) {
    Caller& caller = MakeCaller("Screen");
    ASSERT_FALSE(Timer::Instance);
    EXPECT_FALSE(PauseTimer(caller));
    EXPECT_EQ(timerCalls, 0);
    EXPECT_EQ(Errors(),
              std::vector<std::string>{"Screen: no Timer is registered; PauseTimer skipped"});
}

TEST_F(ServiceCallTest, EachCallerReportsEachMissingServiceOnce) {
    Caller& screen = MakeCaller("Screen");
    Caller& other = MakeCaller("Other");
    for (int frame = 0; frame < 5; ++frame) {
        PauseTimer(screen);
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(Errors().size(), 1u) << "a caller asking every frame says it once";
    // The same caller may report again for a different service, and another caller for the same
    // service: what is reported once is the pair of the two.
    HideLoading(screen);
    PauseTimer(other);
    PauseTimer(other);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "Screen: no LoadingManager is registered; HideLoading skipped",
                            "Other: no Timer is registered; PauseTimer skipped"}));
}

TEST_F(ServiceCallTest, ANewCallerReportsAgainAndARegisteredServiceIsReachedAtOnce) {
    Caller& first = MakeCaller("Screen");
    PauseTimer(first);
    engine.DestroyImmediate(&first.gameObject());
    // The next visit of a scene: a new object, possibly in the dead one's slot.
    Caller& second = MakeCaller("Screen");
    EXPECT_FALSE(PauseTimer(second));
    // Both callers are named Screen and give the same text, so the lines are counted. One line
    // would mean the new object had inherited the dead one's report.
    EXPECT_EQ(Errors().size(), 2u);

    engine.CreateObject("Timer")->AddComponent<Timer>();
    // An earlier miss is not remembered as an answer: the same caller gets through as soon as a
    // Timer exists.
    EXPECT_TRUE(PauseTimer(second));
    EXPECT_EQ(timerCalls, 1);
}

}  // namespace
}  // namespace lockhaul::testing
