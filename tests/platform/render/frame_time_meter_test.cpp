/*
 * Feeds a FrameTimeMeter made-up frame times and draw counts and checks its running average and
 * its summary. Two windows are in play: the average covers the latest kAverageFrames frames, while
 * Summarise covers up to kCapacity. Frames enter through Record, and Reset empties both windows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/frame_time_meter.hpp"

namespace lockhaul {
namespace {

RenderStats Drew(int drawCalls, int64_t triangles, int shadowDrawCalls = 0, int uiDrawCalls = 0) {
    RenderStats stats;
    stats.uiDrawCalls = uiDrawCalls;
    stats.drawCalls = drawCalls;
    stats.triangles = triangles;
    stats.shadowDrawCalls = shadowDrawCalls;
    return stats;
}

TEST(FrameTimeMeterTest, TheAverageFollowsTheLatestFramesOnly) {
    FrameTimeMeter meter;
    EXPECT_EQ(meter.averageSeconds(), 0);
    for (size_t i = 0; i < 100; ++i) {
        meter.Record(0.050, Drew(10, 100));
    }
    // Exactly one window's worth of 10 ms frames, just enough to push out the 50 ms ones.
    for (size_t i = 0; i < FrameTimeMeter::kAverageFrames; ++i) {
        meter.Record(0.010, Drew(20, 200));
    }
    EXPECT_NEAR(meter.averageSeconds(), 0.010, 1e-6);
    meter.Record(0.040, Drew(30, 300));
    // One 40 ms frame replaces one of 10 ms, so with a window of N frames the average rises by 30
    // ms / N.
    EXPECT_NEAR(
        meter.averageSeconds(),
        (0.010 * (FrameTimeMeter::kAverageFrames - 1) + 0.040) / FrameTimeMeter::kAverageFrames,
        1e-6);
    EXPECT_EQ(meter.last().drawCalls, 30);
}

TEST(FrameTimeMeterTest, TheSummaryGivesMedianAndSlowestOnePercentAndMeanCounts) {
    FrameTimeMeter meter;
    // 98 frames of 10 ms, two of 50 ms: the median is 100 fps; the 99th percentile a slow one.
    for (int i = 0; i < 100; ++i) {
        // The slow frames stand in the middle of the run, so the times must be ranked to find
        // them. Ranked, they take the last two of 100 places, and 1 / 0.050 s gives the 20 fps
        // expected below.
        meter.Record(i == 40 || i == 70 ? 0.050 : 0.010, Drew(i < 50 ? 100 : 200, 1000, 10, 4));
    }
    const FrameTimeMeter::Summary s = meter.Summarise();
    EXPECT_EQ(s.frames, 100);
    EXPECT_NEAR(s.medianFps, 100, 0.01);
    EXPECT_NEAR(s.lowFps, 20, 0.01);
    EXPECT_DOUBLE_EQ(s.meanDrawCalls, 150);
    EXPECT_DOUBLE_EQ(s.meanShadowDrawCalls, 10);
    EXPECT_DOUBLE_EQ(s.meanUiDrawCalls, 4);
    EXPECT_DOUBLE_EQ(s.meanTriangles, 1000);
    EXPECT_EQ(s.maxDrawCalls, 200);
}

TEST(FrameTimeMeterTest, BadTimesAreIgnoredAndResetStartsAfresh) {
    FrameTimeMeter meter;
    for (double bad : {0.0, -0.01, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        meter.Record(bad, Drew(1, 1));
    }
    // A bad frame time drops the whole frame, so its draw counts do not enter the means either.
    EXPECT_EQ(meter.Summarise().frames, 0);
    meter.Record(0.020, Drew(5, 50));
    EXPECT_EQ(meter.Summarise().frames, 1);
    meter.Reset();
    EXPECT_EQ(meter.Summarise().frames, 0);
    EXPECT_EQ(meter.averageSeconds(), 0);
}

TEST(FrameTimeMeterTest, CpuTimesAreAveragedAndBadValuesCountAsNone) {
    FrameTimeMeter meter;
    // A negative difference (a clock that stepped back) or one not finite adds nothing.
    for (double cpuSeconds : {0.004, 0.008, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
        meter.Record(0.020, Drew(1, 1), cpuSeconds, cpuSeconds * 2);
    }
    // 0.004 + 0.008 s over four frames is 3 ms: a bad CPU time adds 0 but its frame still counts,
    // unlike a frame whose own time is bad.
    EXPECT_NEAR(meter.Summarise().meanThreadMs, 3.0, 1e-4);
    EXPECT_NEAR(meter.Summarise().meanProcessMs, 6.0, 1e-4);
    meter.Reset();
    meter.Record(0.020, Drew(1, 1));
    // Record can be called without CPU times, which then count as 0.
    EXPECT_EQ(meter.Summarise().meanThreadMs, 0);
}

TEST(FrameTimeMeterTest, OnlyTheLatestCapacityFramesAreSummarised) {
    FrameTimeMeter meter;
    meter.Record(1.0, Drew(999, 1));  // pushed out below
    for (size_t i = 0; i < FrameTimeMeter::kCapacity; ++i) {
        meter.Record(0.020, Drew(10, 1));
    }
    const FrameTimeMeter::Summary s = meter.Summarise();
    EXPECT_EQ(s.frames, static_cast<int>(FrameTimeMeter::kCapacity));
    EXPECT_EQ(s.maxDrawCalls, 10);
    EXPECT_NEAR(s.lowFps, 50, 0.01);
}

}  // namespace
}  // namespace lockhaul
