/*
 * Passes a vehicle through a chain of three checkpoints. SetUp leaves only the first one active;
 * passing one hides it and activates the next, while the last has no next and hides the guidance
 * arrow after a delay. The tests call OnTriggerEnter with the collider they choose, and Frames
 * lets the delay run out. Completing the mission is a separate path, through RemoveUI and the
 * handler.
 */
#include <gtest/gtest.h>

#include "mission/check_point_script.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/store/prefs.hpp"
#include "support/engine_test.hpp"

namespace lockhaul {
namespace {

// A chain of three checkpoints, the guidance arrow and the outcome controller.
class CheckPointScriptTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::OpenInMemory();
        complete = engine.CreateObject("Complete");
        complete->SetActive(false);
        handler = engine.CreateObject("Handler")->AddComponent<GameplaySceneHandler>();
        handler->gameCompleteScreen = complete;
        // Nothing here hands the arrow to the checkpoints; they have to find it in the scene
        // themselves.
        arrow = engine.CreateObject("CarArrow");
        // Built from the last to the first, so the next checkpoint already exists when its
        // predecessor links to it.
        for (int i = 2; i >= 0; --i) {
            GameObject* object = engine.CreateObject("Checkpoint" + std::to_string(i));
            chain[i] = object->AddComponent<CheckPointScript>();
            if (i < 2) {
                chain[i]->nextChk = &chain[i + 1]->gameObject();
                chain[i + 1]->gameObject().SetActive(false);
            }
        }
        // The two bodies differ in their tag: VehicleBody passes a checkpoint, Player does not.
        body = Body("Body", "VehicleBody");
        root = Body("Truck", "Player");
        engine.Frame(1.0 / 60.0);
        Log::TakeRecorded();
    }
    BoxCollider* Body(const char* name, const char* tag) {
        GameObject* object = engine.CreateObject(name);
        object->SetTag(tag);
        return object->AddComponent<BoxCollider>();
    }

    GameObject* complete = nullptr;
    GameplaySceneHandler* handler = nullptr;
    GameObject* arrow = nullptr;
    CheckPointScript* chain[3] = {};
    BoxCollider* body = nullptr;
    BoxCollider* root = nullptr;
};

TEST_F(CheckPointScriptTest, OnlyTheVehicleBodyPassesACheckpoint) {
    chain[0]->OnTriggerEnter(*root);
    EXPECT_TRUE(chain[0]->gameObject().activeSelf());
    EXPECT_FALSE(chain[1]->gameObject().activeSelf());
}

TEST_F(CheckPointScriptTest, PassingACheckpointHidesItAndShowsTheNext) {
    chain[0]->OnTriggerEnter(*body);
    EXPECT_FALSE(chain[0]->gameObject().activeSelf());
    EXPECT_TRUE(chain[1]->gameObject().activeSelf());
    EXPECT_FALSE(chain[2]->gameObject().activeSelf());
    Frames(120);
    EXPECT_TRUE(arrow->activeSelf()) << "only the last checkpoint removes the arrow";
}

TEST_F(CheckPointScriptTest, TheLastCheckpointHidesTheArrowShortlyAfter) {
    chain[0]->OnTriggerEnter(*body);
    chain[1]->OnTriggerEnter(*body);
    chain[2]->OnTriggerEnter(*body);
    EXPECT_FALSE(chain[2]->gameObject().activeSelf());
    // The delay of 0.8 s is 48 frames at 60 a second; checking after 47 and 49 leaves one frame of
    // room on each side.
    Frames(47);
    EXPECT_TRUE(arrow->activeSelf());
    Frames(2);
    EXPECT_FALSE(arrow->activeSelf()) << "0.8 s later, though its checkpoint is hidden";
    EXPECT_FALSE(complete->activeSelf()) << "passing checkpoints does not end the mission";
}

TEST_F(CheckPointScriptTest, NoArrowInTheSceneIsNoError) {
    engine.DestroyImmediate(arrow);
    // Activated by hand to reach the last checkpoint without passing the others. The 60 frames
    // that follow outlast the 0.8 s delay, so a complaint about the absent arrow would be in the
    // log by then.
    chain[2]->gameObject().SetActive(true);
    chain[2]->OnTriggerEnter(*body);
    Frames(60);
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

TEST_F(CheckPointScriptTest, RemoveUIReportsCompletionToTheHandlerFoundAtStart) {
    EXPECT_EQ(chain[0]->gameplayscenehandler.Get(), handler);
    chain[0]->RemoveUI();
    EXPECT_TRUE(complete->activeSelf());
}

}  // namespace
}  // namespace lockhaul
