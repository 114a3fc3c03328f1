/*
 * Tests a component that runs its listeners once, for the first body with the right tag. It has a
 * trigger side and a collision side, each with its own arming flag, callback and destroy flag; a
 * matching body fires an armed side and disarms it. The fixture hangs a counter on each callback
 * and offers two bodies tagged PlayerCar and one tagged Pedestrian, so a test arms a side, feeds
 * it bodies and then reads the counters and the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "mission/collision_and_trigger_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collision.hpp"

namespace lockhaul {
namespace {

class CollisionAndTriggerHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        host = engine.CreateObject("Host");
        handler = host->AddComponent<CollisionAndTriggerHandler>();
        // Both sides start unarmed, so the counters stay at 0 until a test sets a flag.
        handler->triggerCallBack.AddListener([this](const OpArg&) { ++triggerFired; });
        handler->collisionCallBack.AddListener([this](const OpArg&) { ++collisionFired; });
        car = Body("Car", "PlayerCar");
        otherCar = Body("OtherCar", "PlayerCar");
        walker = Body("Walker", "Pedestrian");
        engine.Frame(1.0 / 60.0);
        Log::TakeRecorded();
    }
    void TearDown() override { Log::SetEcho(true); }
    BoxCollider* Body(const char* name, const char* tag) {
        GameObject* object = engine.CreateObject(name);
        object->SetTag(tag);
        return object->AddComponent<BoxCollider>();
    }
    void Collide(BoxCollider& body) {
        Collision collision;
        collision.gameObject = &body.gameObject();
        collision.collider = &body;
        handler->OnCollisionEnter(collision);
    }
    // Taking the recorded lines empties the record, so a second call would count only lines
    // written since the first.
    int Lines(const std::string& text) {
        int count = 0;
        for (const Log::Line& line : Log::TakeRecorded()) {
            count += line.level == Log::Level::Info && line.text == text;
        }
        return count;
    }

    Engine engine;
    GameObject* host = nullptr;
    CollisionAndTriggerHandler* handler = nullptr;
    BoxCollider* car = nullptr;
    BoxCollider* otherCar = nullptr;
    BoxCollider* walker = nullptr;
    int triggerFired = 0;
    int collisionFired = 0;
};

TEST_F(CollisionAndTriggerHandlerTest, ReactsToPlayerCarUnlessConfiguredOtherwise) {
    // Made without an engine or a host, since just the default of one field is read.
    EXPECT_EQ(CollisionAndTriggerHandler().comparingTag, "PlayerCar");
}

TEST_F(CollisionAndTriggerHandlerTest, TheTriggerSideFiresOnceForTheFirstMatchingBody) {
    handler->isTriggerToBeCalled = true;
    handler->OnTriggerEnter(*walker);
    EXPECT_EQ(triggerFired, 0) << "another tag is ignored and leaves the side armed";
    handler->OnTriggerEnter(*car);
    // The other car has the same tag and the first car comes twice, but the first match has
    // already disarmed the side.
    handler->OnTriggerEnter(*otherCar);
    handler->OnTriggerEnter(*car);
    EXPECT_EQ(triggerFired, 1);
    EXPECT_FALSE(handler->isTriggerToBeCalled);
    EXPECT_EQ(Lines("Trigger Called"), 1);
    EXPECT_EQ(collisionFired, 0);
}

TEST_F(CollisionAndTriggerHandlerTest, AnUnarmedSideDoesNothing) {
    handler->OnTriggerEnter(*car);
    Collide(*car);
    EXPECT_EQ(triggerFired + collisionFired, 0);
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

TEST_F(CollisionAndTriggerHandlerTest, TheCollisionSideIsArmedApart) {
    handler->isCollisionToBeCalled = true;
    handler->isTriggerToBeCalled = true;
    Collide(*car);
    Collide(*car);
    EXPECT_EQ(collisionFired, 1);
    EXPECT_EQ(Lines("Collision called"), 1);
    EXPECT_TRUE(handler->isTriggerToBeCalled);
    handler->OnTriggerEnter(*car);
    EXPECT_EQ(triggerFired, 1);
}

TEST_F(CollisionAndTriggerHandlerTest, TheSideIsDisarmedBeforeItsOperationsRun) {
    handler->isTriggerToBeCalled = true;
    // Starts as true, so the check below also fails if the listener never runs.
    bool armedDuringCall = true;
    // Disarming first matters when a listener brings about another matching contact: with the flag
    // still set, the side would fire again from inside its own callback.
    handler->triggerCallBack.AddListener(
        [this, &armedDuringCall](const OpArg&) { armedDuringCall = handler->isTriggerToBeCalled; });
    handler->OnTriggerEnter(*car);
    EXPECT_FALSE(armedDuringCall);
}

TEST_F(CollisionAndTriggerHandlerTest, DestroyAfterTriggerRemovesOnlyTheHandler) {
    handler->isTriggerToBeCalled = true;
    handler->isDestroyAfterTrigger = true;
    // The raw handler pointer must not be used once the component is destroyed; the Ref can still
    // be asked and turns false.
    Ref<CollisionAndTriggerHandler> ref(handler);
    handler->OnTriggerEnter(*car);
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(ref);
    // The host must still be found, which shows that the component was removed and not its object.
    EXPECT_NE(engine.FindObject("Host"), nullptr);
}

TEST_F(CollisionAndTriggerHandlerTest, DestroyAfterCollisionWaitsForACollisionThatFires) {
    handler->isCollisionToBeCalled = true;
    handler->isDestroyAfterCollision = true;
    Ref<CollisionAndTriggerHandler> ref(handler);
    // The walker's tag does not match, so nothing fires and the destroy flag has no effect yet;
    // the side stays armed for the car.
    Collide(*walker);
    engine.Frame(1.0 / 60.0);
    ASSERT_TRUE(ref);
    Collide(*car);
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(collisionFired, 1);
}

TEST_F(CollisionAndTriggerHandlerTest, AConfiguredTagReplacesTheDefault) {
    handler->comparingTag = "Pedestrian";
    handler->isTriggerToBeCalled = true;
    handler->OnTriggerEnter(*car);
    handler->OnTriggerEnter(*walker);
    EXPECT_EQ(triggerFired, 1);
}

}  // namespace
}  // namespace lockhaul
