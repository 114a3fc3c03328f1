/*
 * Drives an Animator at 60 frames a second and checks its state, its angle and the rotation the
 * arm really gets. The fixture swings the arm through 90 degrees in half a second, which is 3
 * degrees a frame, and the tests count frames against that rate. Triggers come in through
 * SetTrigger, directly or by name through the Registry, and the engine's frames then move the arm.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/animator.hpp"

namespace lockhaul {
namespace {

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Empties what earlier tests left in the log, so that the search for an error sees only
        // this test's lines.
        Log::TakeRecorded();
        GameObject* gate = engine.CreateObject("Gate");
        arm = engine.CreateObject("Arm", &gate->transform());
        animator = gate->AddComponent<Animator>();
        animator->arm = &arm->transform();
        animator->closedAngle = 0;
        animator->openAngle = 90;
        animator->swingSeconds = 0.5f;
        animator->axis = Vec3(0, 0, 1);
        // Awake is called by hand after the arm and the angles are set, so that it finds them in
        // place.
        animator->Awake();
    }
    void TearDown() override { Log::SetEcho(true); }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(1.0 / 60.0);
        }
    }
    // Where the arm's local +X points, seen in its parent: swinging about Z lifts it towards +Y.
    Vec3 ArmDirection() const { return arm->transform().localRotation() * Vec3(1, 0, 0); }

    Engine engine;
    GameObject* arm = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, OpenSwingsTheArmOverItsSwingTime) {
    animator->SetTrigger("Open");
    RunFrames(15);
    EXPECT_EQ(animator->state(), Animator::State::Opening);
    // 15 frames are 0.25 s, half the swing. The tolerance is well under one frame's 3 degrees, so
    // a frame too many or too few shows.
    EXPECT_NEAR(animator->angle(), 45, 0.5);
    // 31 frames in all, one more than 0.5 s needs, so that rounding in the summed frame times
    // cannot leave the swing just short.
    RunFrames(16);
    EXPECT_EQ(animator->state(), Animator::State::Open);
    EXPECT_FLOAT_EQ(animator->angle(), 90);
    EXPECT_NEAR(ArmDirection().y, 1, 1e-4);
    EXPECT_NEAR(ArmDirection().x, 0, 1e-4);
}

TEST_F(AnimatorTest, CloseSwingsBackToTheArmsOwnPose) {
    animator->SetTrigger("Open");
    RunFrames(40);
    animator->SetTrigger("Close");
    RunFrames(10);
    EXPECT_EQ(animator->stateName(), "Closing");
    RunFrames(30);
    EXPECT_EQ(animator->stateName(), "Closed");
    EXPECT_NEAR(ArmDirection().x, 1, 1e-4);
}

TEST_F(AnimatorTest, OpenFiredEveryStepKeepsTheSwingGoingAtItsOwnPace) {
    for (int i = 0; i < 15; ++i) {
        animator->SetTrigger("Open");
        RunFrames(1);
    }
    EXPECT_NEAR(animator->angle(), 45, 0.5) << "repeated triggers neither restart nor hurry it";
}

TEST_F(AnimatorTest, CloseWhileOpeningTurnsBackFromWhereTheArmIs) {
    animator->SetTrigger("Open");
    RunFrames(15);
    const float reached = animator->angle();
    animator->SetTrigger("Close");
    RunFrames(1);
    // One frame of closing takes 45 degrees to about 42; an arm that first jumped to the open end
    // would be near 87.
    EXPECT_LT(animator->angle(), reached);
    EXPECT_EQ(animator->state(), Animator::State::Closing);
}

TEST_F(AnimatorTest, UnknownTriggerIsAnErrorAndChangesNothing) {
    animator->SetTrigger("Wave");
    RunFrames(30);
    EXPECT_EQ(animator->state(), Animator::State::Closed);
    bool logged = false;
    for (const Log::Line& line : Log::TakeRecorded()) {
        logged |= line.level == Log::Level::Error && line.text.find("Wave") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(AnimatorTest, ZeroSwingTimeJumpsAtOnce) {
    animator->swingSeconds = 0;
    animator->SetTrigger("Open");
    // Checked with no frame run in between: SetTrigger itself must put the arm in place.
    EXPECT_EQ(animator->state(), Animator::State::Open);
    EXPECT_NEAR(ArmDirection().y, 1, 1e-4);
}

TEST_F(AnimatorTest, TriggersAreOperationsByName) {
    const TypeInfo* info = Registry::Find("Animator");
    ASSERT_NE(info, nullptr);
    const OperationInfo* op = info->FindOperation("SetTrigger");
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(Registry::SafeCall(*op, *animator, OpArg(std::string("Open"))));
    RunFrames(31);
    EXPECT_EQ(animator->state(), Animator::State::Open);
}

}  // namespace
}  // namespace lockhaul
