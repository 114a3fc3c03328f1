/*
 * Checks that a body staying in the parking zone fills the indicator in 5 s and that the level is
 * completed 2 s after that. The tests call the zone's trigger hooks directly, step the engine at
 * 60 frames a second, and read the results from the shared indicator, the zone marker and the
 * completion screen. A win passes from ParkingHandler to the outcome controller, which shows its
 * screen and raises the unlocked level count in Prefs. The fill takes 300 frames and the report
 * another 120, hence the 420 frames seen throughout.
 */
#include <gtest/gtest.h>

#include "core/game_constants.hpp"
#include "mission/game_manager.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "mission/parking_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "support/engine_test.hpp"

namespace lockhaul {
namespace {

// A zone with its marker, the manager's shared indicator and the outcome controller; bodies
// enter and leave by the zone's trigger hooks.
class ParkingHandlerTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::OpenInMemory();
        indicator = engine.CreateObject("ParkingImage");
        fill = indicator->AddComponent<Image>();
        indicator->SetActive(false);
        manager = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        manager->parkingImage = indicator;
        complete = engine.CreateObject("Complete");
        complete->SetActive(false);
        GameplaySceneHandler* handler =
            engine.CreateObject("Handler")->AddComponent<GameplaySceneHandler>();
        handler->gameCompleteScreen = complete;
        GameObject* zone = engine.CreateObject("ParkingZone");
        marker = zone->AddComponent<MeshRenderer>();
        parking = zone->AddComponent<ParkingHandler>();
        truck = engine.CreateObject("Truck")->AddComponent<BoxCollider>();
        trailer = engine.CreateObject("Trailer")->AddComponent<BoxCollider>();
        // The manager's indicator and the handler's screen are assigned before this first frame,
        // so both are in place when the scene starts; what the start logs is then dropped.
        Frames(1);
        Log::TakeRecorded();
    }
    // Frames until the completion screen shows, at most `limit`; -1 when it never does.
    int FramesUntilComplete(int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (complete->activeSelf()) {
                return i;
            }
        }
        return -1;
    }

    GameObject* indicator = nullptr;
    Image* fill = nullptr;
    GameManager* manager = nullptr;
    GameObject* complete = nullptr;
    MeshRenderer* marker = nullptr;
    ParkingHandler* parking = nullptr;
    BoxCollider* truck = nullptr;
    BoxCollider* trailer = nullptr;
};

TEST_F(ParkingHandlerTest, IdleZoneDoesNothing) {
    Frames(600);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_FLOAT_EQ(parking->value, 0);
    EXPECT_FALSE(complete->activeSelf());
}

TEST_F(ParkingHandlerTest, StayingFiveSecondsFillsTheIndicator) {
    parking->OnTriggerEnter(*truck);
    EXPECT_TRUE(indicator->activeSelf());
    Frames(150);
    EXPECT_NEAR(parking->value, 0.5f, 1e-3);
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 1e-3);
    Frames(149);
    EXPECT_TRUE(indicator->activeSelf()) << "not full after 299 frames";
    EXPECT_TRUE(marker->enabled());
    // This makes 301 frames, one more than the nominal 300, which leaves room for frame times that
    // add up to just under 5 s.
    Frames(2);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_FALSE(parking->TimeStarted);
    EXPECT_FLOAT_EQ(parking->TimeValue, 0);
    EXPECT_FALSE(marker->enabled()) << "the zone marker is no longer drawn";
    EXPECT_TRUE(parking->gameObject().activeSelf()) << "the zone itself stays";
    // The completion call is pending by name at this point; the screen itself comes about two
    // seconds later.
    EXPECT_TRUE(parking->IsInvoking("LevelCompleted"));
}

TEST_F(ParkingHandlerTest, CompletionIsReportedSevenSecondsAfterTheEntry) {
    parking->OnTriggerEnter(*truck);
    const int frame = FramesUntilComplete(900);
    EXPECT_GE(frame, 420);
    EXPECT_LE(frame, 421);
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount), 2);
}

TEST_F(ParkingHandlerTest, LeavingBeforeFullLosesTheProgress) {
    parking->OnTriggerEnter(*truck);
    Frames(294);  // 4.9 s
    parking->OnTriggerExit(*truck);
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_FALSE(parking->TimeStarted);
    Frames(600);
    EXPECT_FALSE(complete->activeSelf());
    parking->OnTriggerEnter(*truck);
    // One frame of a fresh fill is 1/300, about 0.003, whereas progress kept from the first stay
    // would be near 0.98.
    Frames(1);
    EXPECT_LT(parking->value, 0.01f) << "a new entry starts from empty";
    // The 1 stands for the frame already run since the entry. If the screen never shows, the sum
    // is 0 and fails the lower bound.
    const int frame = 1 + FramesUntilComplete(900);
    EXPECT_GE(frame, 420) << "7 s after the new entry";
    EXPECT_LE(frame, 421);
}

TEST_F(ParkingHandlerTest, AnyBodyEnteringRestartsTheFill) {
    parking->OnTriggerEnter(*truck);
    Frames(240);
    parking->OnTriggerEnter(*trailer);
    EXPECT_FLOAT_EQ(parking->TimeValue, 0);
    // The count starts at the trailer's entry, so the 240 frames the truck had already waited
    // bring the completion no closer.
    const int frame = FramesUntilComplete(900);
    EXPECT_GE(frame, 420);
    EXPECT_LE(frame, 421);
}

TEST_F(ParkingHandlerTest, AnyBodyLeavingCancelsTheFillWhileTheVehicleStays) {
    parking->OnTriggerEnter(*truck);
    parking->OnTriggerEnter(*trailer);
    Frames(120);
    // The truck has not left, yet one exit is enough to cancel: the zone keeps no count of the
    // bodies inside it. The 900 frames that follow are 15 s, more than twice the time a completion
    // needs.
    parking->OnTriggerExit(*trailer);
    EXPECT_EQ(FramesUntilComplete(900), -1);
    EXPECT_TRUE(marker->enabled());
}

TEST_F(ParkingHandlerTest, TheFillRunsOnGameTime) {
    engine.SetTimeScale(0.1f);
    parking->OnTriggerEnter(*truck);
    // At a tenth of the speed the fill needs 3000 frames, so the checks fall ten frames before and
    // ten frames after its end.
    Frames(2990);
    EXPECT_TRUE(parking->TimeStarted) << "5 s of game time is 50 s of real time";
    Frames(20);
    EXPECT_FALSE(parking->TimeStarted);
}

TEST_F(ParkingHandlerTest, ExitsAfterTheFillDoNotCancelTheReport) {
    parking->OnTriggerEnter(*truck);
    // The fill ended at about frame 300 and the report is due at about 420, so the exits and the
    // new entry below all happen while it is pending.
    Frames(310);
    parking->OnTriggerExit(*truck);
    parking->OnTriggerEnter(*truck);
    parking->OnTriggerExit(*truck);
    EXPECT_GT(FramesUntilComplete(200), 0);
}

TEST_F(ParkingHandlerTest, ASecondFullFillCountsTheWinOnce) {
    parking->OnTriggerEnter(*truck);
    ASSERT_GT(FramesUntilComplete(900), 0);
    parking->OnTriggerEnter(*truck);
    // The completion screen is already showing, so FramesUntilComplete would return at once; a
    // fixed run of 430 frames covers the second fill and its report instead.
    Frames(430);
    EXPECT_EQ(Prefs::GetInt(GameConstants::UnlockedLevelsCount), 2);
    EXPECT_FALSE(marker->enabled());
}

}  // namespace
}  // namespace lockhaul
