/*
 * Tests a gate that opens for a body in its trigger and closes when one leaves. The trigger
 * methods are called by hand; they steer the Animator, and Frames then gives it time to swing. A
 * swing takes 0.5 s and the tests wait 40 frames, about 0.67 s at 60 frames a second, so a full
 * swing has ended before the state is read.
 */
#include <gtest/gtest.h>

#include "mission/barrier_controller.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/animator.hpp"
#include "support/engine_test.hpp"

namespace lockhaul {
namespace {

class BarrierControllerTest : public testing::EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, before objects are made in its engine.
        EngineTest::SetUp();
        GameObject* gate = engine.CreateObject("Gate");
        GameObject* arm = engine.CreateObject("Arm", &gate->transform());
        animator = gate->AddComponent<Animator>();
        animator->arm = &arm->transform();
        animator->swingSeconds = 0.5f;
        barrier = gate->AddComponent<BarrierController>();
        barrier->Barrier = animator;
        truck = engine.CreateObject("Truck")->AddComponent<BoxCollider>();
        car = engine.CreateObject("Car")->AddComponent<BoxCollider>();
        // One frame lets the new components start before a test calls the barrier.
        Frames(1);
    }

    Animator* animator = nullptr;
    BarrierController* barrier = nullptr;
    BoxCollider* truck = nullptr;
    BoxCollider* car = nullptr;
};

TEST_F(BarrierControllerTest, ABodyInFrontOpensTheGateAndLeavingClosesIt) {
    barrier->OnTriggerEnter(*truck);
    Frames(40);
    EXPECT_EQ(animator->state(), Animator::State::Open);
    barrier->OnTriggerExit(*truck);
    Frames(40);
    EXPECT_EQ(animator->state(), Animator::State::Closed);
}

TEST_F(BarrierControllerTest, AnyBodyLeavingClosesItUntilTheNextStayOfOneInside) {
    barrier->OnTriggerEnter(*truck);
    barrier->OnTriggerEnter(*car);
    Frames(40);
    // Bodies inside are not counted: the car leaving starts the closing although the truck has not
    // left, and the truck's next stay turns the gate back to opening.
    barrier->OnTriggerExit(*car);
    Frames(1);
    EXPECT_EQ(animator->state(), Animator::State::Closing);
    barrier->OnTriggerStay(*truck);
    Frames(1);
    EXPECT_NE(animator->state(), Animator::State::Closing);
    Frames(40);
    EXPECT_EQ(animator->state(), Animator::State::Open);
}

TEST_F(BarrierControllerTest, ABodyRestingInsideKeepsItOpen) {
    barrier->OnTriggerEnter(*truck);
    for (int i = 0; i < 100; ++i) {
        barrier->OnTriggerStay(*truck);
        Frames(1);
    }
    EXPECT_EQ(animator->state(), Animator::State::Open);
}

TEST_F(BarrierControllerTest, BothLeavesOfATwoLeafGateSwingTogether) {
    GameObject* leaf = engine.CreateObject("Right", &animator->transform());
    GameObject* arm = engine.CreateObject("Arm", &leaf->transform());
    Animator* second = leaf->AddComponent<Animator>();
    second->arm = &arm->transform();
    second->swingSeconds = 0.5f;
    // The second leaf has an Animator and arm of its own; the barrier drives it through this field
    // alongside Barrier.
    barrier->SecondLeaf = second;
    Frames(1);
    barrier->OnTriggerEnter(*truck);
    Frames(40);
    EXPECT_EQ(animator->state(), Animator::State::Open);
    EXPECT_EQ(second->state(), Animator::State::Open);
    barrier->OnTriggerExit(*truck);
    Frames(40);
    EXPECT_EQ(animator->state(), Animator::State::Closed);
    EXPECT_EQ(second->state(), Animator::State::Closed);
}

TEST_F(BarrierControllerTest, AGateWithoutAnAnimatorIgnoresBodies) {
    // The fixture's own pointer still reaches the Animator, so its state can show that no swing
    // was started.
    barrier->Barrier = nullptr;
    barrier->OnTriggerEnter(*truck);
    barrier->OnTriggerExit(*truck);
    Frames(40);
    EXPECT_EQ(animator->state(), Animator::State::Closed);
}

}  // namespace
}  // namespace lockhaul
