#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "replay/run_recording.hpp"

namespace lockhaul {
namespace {

// Poses every 0.1 s along +X at 10 m/s, turning 9 degrees a pose; the countdown starts at step 10
// (0.2 s into the scene, at pose 2).
RunRecording Track() {
    RunRecording run;
    run.startStep = 10;
    for (int i = 0; i < 6; ++i) {
        run.poses.push_back({Vec3{static_cast<float>(i), 0, 0},
                             glm::angleAxis(glm::radians(9.0f * i), Vec3{0, 1, 0})});
    }
    run.controls.resize(30);
    return run;
}

TEST(RunRecordingTest, PoseAtInterpolatesTheTrackOnMissionTime) {
    const RunRecording run = Track();
    const struct {
        double seconds;
        float x;
        float yawDegrees;
    } kCases[] = {
        {0.0, 2.0f, 18.0f},   // the start: pose 2
        {0.05, 2.5f, 22.5f},  // half way to pose 3
        {0.25, 4.5f, 40.5f},  // between poses 4 and 5
        {-0.2, 0.0f, 0.0f},   // before the start the track still reaches back to the scene's start
        {-5.0, 0.0f, 0.0f},   // before the track: its first pose
        {0.3, 5.0f, 45.0f},   // its last pose
        {90.0, 5.0f, 45.0f},  // after it: the last pose
    };
    for (const auto& c : kCases) {
        const TruckPose pose = run.PoseAt(c.seconds);
        EXPECT_NEAR(pose.position.x, c.x, 1e-4) << c.seconds << " s";
        EXPECT_NEAR(glm::degrees(glm::angle(pose.rotation)), c.yawDegrees, 1e-2)
            << c.seconds << " s";
        EXPECT_NEAR(glm::length(pose.rotation), 1.0f, 1e-5);
    }
    EXPECT_EQ(RunRecording{}.PoseAt(1.0), TruckPose{}) << "no track: the placement at rest";
}

TEST(RunRecordingTest, MissionTimeCountsTheStepsFromTheStart) {
    RunRecording run = Track();
    EXPECT_DOUBLE_EQ(run.missionSeconds(), 20 * RunRecording::kStepSeconds);
    run.startStep = -1;
    EXPECT_EQ(run.missionSeconds(), 0) << "the countdown never started";
}

TEST(RunRecordingTest, AKeptControlIsInRangeAndKeepingItAgainChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        TruckControl in;
        TruckControl kept;
    } kCases[] = {
        {{1, 0, -1, false}, {1, 0, -1, false}},
        {{0.5f, 0.25f, 0.3f, true}, {128 / 255.0f, 64 / 255.0f, 9830 / 32767.0f, true}},
        {{2, -1, 7, false}, {1, 0, 1, false}},
        {{nan, nan, nan, false}, {0, 0, 0, false}},
    };
    for (const auto& c : kCases) {
        const TruckControl kept = RunRecording::Quantized(c.in);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(RunRecording::Quantized(kept), kept);
    }
}

}  // namespace
}  // namespace lockhaul
