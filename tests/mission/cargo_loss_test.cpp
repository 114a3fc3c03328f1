/*
 * Follows cargo from a ground touch to a failed mission. A piece that touches the ground leaves
 * the trailer, is hidden two seconds later and is counted as lost; the counter uses up its
 * allowance first and then has the handler show the fail screen. Touch feeds a piece a hand-made
 * collision, while other tests call the counter directly. The partners find each other when the
 * scene starts, in the frame that SetUp runs, and tests set TotalActiveObjects after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/gameplay_scene_handler.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/collision.hpp"
#include "platform/store/prefs.hpp"
#include "support/engine_test.hpp"
#include "support/log_lines.hpp"

namespace lockhaul {
namespace {

// Cargo pieces on a trailer, the level's counter and the outcome controller with its fail screen.
class CargoLossTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::OpenInMemory();
        failScreen = engine.CreateObject("Fail");
        failScreen->SetActive(false);
        handler = engine.CreateObject("Handler")->AddComponent<GameplaySceneHandler>();
        handler->gameFailScreen = failScreen;
        counter = engine.CreateObject("Cargo")->AddComponent<LevelFailOnEmptyTrailer>();
        trailer = engine.CreateObject("Trailer");
        trailer->transform().SetPosition(Vec3(10, 1, 0));
        ground = engine.CreateObject("Ground");
        ground->SetTag("Ground");
        bed = engine.CreateObject("Bed");
        for (int i = 0; i < 3; ++i) {
            GameObject* piece =
                engine.CreateObject("Crate" + std::to_string(i), &trailer->transform());
            // With the trailer at (10, 1, 0), the pieces stand at (10, 2, 0), (10, 2, 1) and (10,
            // 2, 2) in the world.
            piece->transform().SetLocalPosition(Vec3(0, 1, static_cast<float>(i)));
            pieces.push_back(piece->AddComponent<InactiveOnCollisionWithGround>());
        }
        Frames(1);
        // Start-up lines are dropped, so InfoLines returns just what the test itself caused.
        Log::TakeRecorded();
    }
    void Touch(InactiveOnCollisionWithGround& piece, GameObject& other) {
        // Just the object and its transform are filled in, which is enough for OnCollisionEnter to
        // tell the ground from other things.
        Collision collision;
        collision.gameObject = &other;
        collision.transform = &other.transform();
        piece.OnCollisionEnter(collision);
    }
    std::vector<std::string> InfoLines() { return testing::TakeLogLines(Log::Level::Info); }

    GameObject* failScreen = nullptr;
    GameplaySceneHandler* handler = nullptr;
    LevelFailOnEmptyTrailer* counter = nullptr;
    GameObject* trailer = nullptr;
    GameObject* ground = nullptr;
    GameObject* bed = nullptr;
    std::vector<InactiveOnCollisionWithGround*> pieces;
};

TEST_F(CargoLossTest, ThePiecesAndTheCounterFindTheirPartnersWhenTheSceneStarts) {
    EXPECT_EQ(counter->gamemanager.Get(), handler);
    EXPECT_EQ(pieces[0]->Levelfailonemptytrailer.Get(), counter);
}

TEST_F(CargoLossTest, TheAllowanceAbsorbsLossesThenEveryLossFails) {
    counter->TotalActiveObjects = 2;
    // The allowance goes from 2 to 1 to 0; the loss after that finds nothing left to use up and
    // fails the mission.
    counter->ReduceTotalActiveObjects();
    counter->ReduceTotalActiveObjects();
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"TotalActiveObjectIsReduced1",
                                                     "TotalActiveObjectIsReduced0"}));
    EXPECT_FALSE(failScreen->activeSelf());
    counter->ReduceTotalActiveObjects();
    EXPECT_TRUE(failScreen->activeSelf());
    EXPECT_EQ(counter->TotalActiveObjects, 0) << "the count is not changed on failure";
    EXPECT_EQ(counter->piecesLost(), 3);
    // Every further loss reports failure again, but the mission's result is already decided.
    failScreen->SetActive(false);
    // The screen was hidden by hand just before, so if it stays hidden the handler did not act on
    // the repeated report.
    counter->ReduceTotalActiveObjects();
    EXPECT_EQ(counter->piecesLost(), 4);
    EXPECT_FALSE(failScreen->activeSelf());
}

TEST_F(CargoLossTest, WithNoAllowanceTheFirstLossFails) {
    counter->TotalActiveObjects = 0;
    counter->ReduceTotalActiveObjects();
    EXPECT_TRUE(failScreen->activeSelf());
    // The log line belongs to a reduction, so a loss that fails at once writes none.
    EXPECT_TRUE(InfoLines().empty());
}

TEST_F(CargoLossTest, ANegativeAllowanceFailsLikeZero) {
    counter->TotalActiveObjects = -3;
    counter->ReduceTotalActiveObjects();
    EXPECT_TRUE(failScreen->activeSelf());
    EXPECT_EQ(counter->TotalActiveObjects, -3);
}

TEST_F(CargoLossTest, APieceOnTheGroundDropsOffAndIsCountedTwoSecondsLater) {
    counter->TotalActiveObjects = 2;
    InactiveOnCollisionWithGround& piece = *pieces[1];
    const Vec3 where = piece.transform().position();
    Touch(piece, *ground);
    EXPECT_EQ(piece.transform().parent(), nullptr);
    EXPECT_EQ(piece.transform().position(), where) << "it keeps its place in the world";
    trailer->transform().SetPosition(Vec3(50, 1, 0));
    EXPECT_EQ(piece.transform().position(), where) << "it no longer rides along";
    // At 60 frames a second the delay is 120 frames: after 119 the piece is still on, and the next
    // frame hides it.
    Frames(119);
    EXPECT_TRUE(piece.gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(piece.gameObject().activeSelf());
    EXPECT_EQ(counter->TotalActiveObjects, 1);
}

TEST_F(CargoLossTest, TouchingAnythingButTheGroundKeepsThePieceOn) {
    // With no allowance, a single loss counted here would show the fail screen, and the 300 frames
    // below are well past the two-second delay.
    counter->TotalActiveObjects = 0;
    Touch(*pieces[0], *bed);
    Touch(*pieces[0], pieces[1]->gameObject());
    Frames(300);
    EXPECT_EQ(pieces[0]->transform().parent(), &trailer->transform());
    EXPECT_TRUE(pieces[0]->gameObject().activeSelf());
    EXPECT_FALSE(failScreen->activeSelf());
}

TEST_F(CargoLossTest, TwoGroundTouchesWithinTheDelayCountTwice) {
    counter->TotalActiveObjects = 2;
    Touch(*pieces[0], *ground);
    Frames(30);
    // Each touch starts a delay of its own, ending at frames 120 and 150; the wait runs to frame
    // 180, so both have been counted and 2 falls to 0.
    Touch(*pieces[0], *ground);
    Frames(150);
    EXPECT_EQ(counter->TotalActiveObjects, 0);
}

TEST_F(CargoLossTest, ThreeLostPiecesBeyondAnAllowanceOfTwoFailTheMission) {
    counter->TotalActiveObjects = 2;
    for (InactiveOnCollisionWithGround* piece : pieces) {
        Touch(*piece, *ground);
    }
    // The three delays end together, within these 121 frames: two losses take the allowance from 2
    // to 0 and the third fails the mission.
    Frames(121);
    EXPECT_TRUE(failScreen->activeSelf());
    for (InactiveOnCollisionWithGround* piece : pieces) {
        EXPECT_FALSE(piece->gameObject().activeSelf());
    }
}

}  // namespace
}  // namespace lockhaul
