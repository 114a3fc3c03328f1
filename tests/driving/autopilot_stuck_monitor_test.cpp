#include <gtest/gtest.h>

#include <cmath>

#include "driving/autopilot_stuck_monitor.hpp"

namespace lockhaul {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One frame as the autopilot runs it: the countdown, the way ahead, backing off, the progress.
struct FrameSeen {
    bool straightAheadOnly;
    float creep;
    bool backingOff;
};

FrameSeen Step(AutopilotStuckMonitor& monitor, float clearSpeed, float wanted, float speed) {
    FrameSeen seen{};
    monitor.Tick(kFrame);
    seen.straightAheadOnly = monitor.straightAheadOnly();
    seen.creep = monitor.WayAhead(clearSpeed, speed, kFrame);
    seen.backingOff = monitor.BackingOff(kFrame);
    if (!seen.backingOff) {
        monitor.Progress(wanted, speed, kFrame);
    }
    return seen;
}

// The frame (from 0) at which `what` first holds, or -1 within `frames`.
template <class What>
int FirstFrame(AutopilotStuckMonitor& monitor, int frames, float clearSpeed, float wanted,
               float speed, What what) {
    for (int frame = 0; frame < frames; ++frame) {
        if (what(Step(monitor, clearSpeed, wanted, speed))) {
            return frame;
        }
    }
    return -1;
}

TEST(AutopilotStuckMonitorTest, HeldUpItLooksStraightAheadAndCreepsThenBacksOff) {
    AutopilotStuckMonitor monitor;
    // Standing behind something that does not move: after two seconds only straight ahead
    // counts and it may creep; after six it backs off for two and a half.
    const int straight =
        FirstFrame(monitor, 600, 0, 0, 0, [](const FrameSeen& s) { return s.straightAheadOnly; });
    EXPECT_NEAR(straight, 2 * 60 + 1, 2);
    const FrameSeen creeping = Step(monitor, 0, 0, 0);
    EXPECT_TRUE(creeping.straightAheadOnly);
    EXPECT_FLOAT_EQ(creeping.creep, 1.5f);
    const int backing =
        FirstFrame(monitor, 600, 0, 0, 0, [](const FrameSeen& s) { return s.backingOff; });
    EXPECT_NEAR(straight + 1 + backing, 6 * 60, 2);
    const int done =
        FirstFrame(monitor, 600, 10, 0, 0, [](const FrameSeen& s) { return !s.backingOff; });
    EXPECT_NEAR(done, 2.5f * 60, 2);
}

TEST(AutopilotStuckMonitorTest, StandingWhileMeaningToDriveBacksOffOnlyWhenWedged) {
    AutopilotStuckMonitor monitor;
    // The way is clear, it asks for speed and does not move: wedged after two and a half seconds.
    const int wedged =
        FirstFrame(monitor, 600, 10, 5, 0, [](const FrameSeen& s) { return s.backingOff; });
    EXPECT_NEAR(wedged, 2.5f * 60, 2);
    EXPECT_TRUE(std::isinf(Step(monitor, 10, 5, 0).creep)) << "a clear way needs no creeping";

    // Rolling, or standing because it means to stand, is never being stuck.
    AutopilotStuckMonitor rolling;
    EXPECT_EQ(FirstFrame(rolling, 600, 10, 5, 3, [](const FrameSeen& s) { return s.backingOff; }),
              -1);
    AutopilotStuckMonitor waiting;
    EXPECT_EQ(FirstFrame(waiting, 600, 10, 0, 0, [](const FrameSeen& s) { return s.backingOff; }),
              -1);
}

TEST(AutopilotStuckMonitorTest, AHoldUpThatClearsStartsTheCountAgain) {
    AutopilotStuckMonitor monitor;
    for (int round = 0; round < 10; ++round) {
        // Held up for a second and a half, then free for a frame: never long enough to act.
        const int acted = FirstFrame(monitor, 90, 0, 0, 0, [](const FrameSeen& s) {
            return s.straightAheadOnly || s.backingOff;
        });
        ASSERT_EQ(acted, -1) << "round " << round;
        Step(monitor, 10, 0, 0);
    }
}

}  // namespace
}  // namespace lockhaul
