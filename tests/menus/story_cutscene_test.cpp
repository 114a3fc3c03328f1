/*
 * Checks a stage that hides the menu panels while a story dialog is open and a camera sequence
 * runs, then restores them when the dialog closes. The stage and the sequence sit on one camera
 * object, and a test begins the scene by activating it. Closing the dialog also switches that
 * object off and removes the sequence, so its later cuts cannot bring the conversation back.
 */
#include "menus/story_cutscene.hpp"

#include <gtest/gtest.h>

#include "driving/cam_movement.hpp"
#include "menus/screen_test_fixture.hpp"

namespace lockhaul {
namespace {

class StoryCutsceneTest : public testing::ScreenTest {
protected:
    void SetUp() override {
        // This override replaces the base version, so it has to call it for the empty store and
        // the quiet log.
        ScreenTest::SetUp();
        menu = engine.CreateObject("MainPanel");
        shop = engine.CreateObject("Shop");
        closedAlready = engine.CreateObject("ExitDialog");
        // It is in the Hidden list although already inactive, to show that the stage restores only
        // the panels it found open.
        closedAlready->SetActive(false);
        dialog = engine.CreateObject("StoryDialog");
        dialog->SetActive(false);
        blackOut = engine.CreateObject("BlackOut");
        blackOut->SetActive(false);
        cutscene = engine.CreateObject("StoryCamera");
        // Kept inactive while the components are added and wired, so nothing runs until a test
        // activates it.
        cutscene->SetActive(false);
        // Held shots from the start: a cut every 7 s, then the conversation is shown.
        sequence = cutscene->AddComponent<CamMovement>();
        for (int i = 0; i < 3; ++i) {
            sequence->CamPosition.emplace_back(&engine.CreateObject("Station")->transform());
            sequence->animatedCam.push_back(false);
        }
        sequence->BlackOut = blackOut;
        sequence->ConversationObj = dialog;
        stage = cutscene->AddComponent<StoryCutscene>();
        stage->Dialog = dialog;
        stage->Hidden = {menu, shop, closedAlready};
        stage->Sequence = sequence;
    }
    // Uses the default step of 1/60 s, so 8 s are 480 frames; a fraction of a frame is dropped.
    void RunSeconds(double seconds) { RunFrames(static_cast<int>(seconds * 60)); }

    GameObject* menu = nullptr;
    GameObject* shop = nullptr;
    GameObject* closedAlready = nullptr;
    GameObject* dialog = nullptr;
    GameObject* blackOut = nullptr;
    GameObject* cutscene = nullptr;
    CamMovement* sequence = nullptr;
    StoryCutscene* stage = nullptr;
};

TEST_F(StoryCutsceneTest, ThePanelsMakeWayWhileTheStoryPlaysAndComeBackWhenItCloses) {
    cutscene->SetActive(true);
    RunFrames(2);
    EXPECT_TRUE(cutscene->activeSelf()) << "the dialog opening just after still counts as coming";
    dialog->SetActive(true);
    // Eight seconds pass the first cut at 7 s but not the second at 14 s, which makes the index
    // exactly 1.
    RunSeconds(8);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(shop->activeSelf());
    EXPECT_EQ(sequence->index, 1) << "the first cut came";
    dialog->SetActive(false);
    RunFrames(1);
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_TRUE(shop->activeSelf());
    EXPECT_FALSE(closedAlready->activeSelf()) << "only what was shown comes back";
    EXPECT_FALSE(cutscene->activeSelf()) << "the yard's own camera takes over";
}

TEST_F(StoryCutsceneTest, ClosingTheStoryEarlyDropsThePendingCutsSoItNeverReturns) {
    cutscene->SetActive(true);
    dialog->SetActive(true);
    // Three seconds is before the first cut, so the whole sequence is still pending when the
    // dialog closes.
    RunSeconds(3);
    dialog->SetActive(false);
    blackOut->SetActive(false);
    // Long past the end of the sequence, whose last cut would show the conversation again.
    RunSeconds(30);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(blackOut->activeSelf());
    // The component itself must be gone, not merely inactive along with its camera.
    EXPECT_EQ(cutscene->GetComponent<CamMovement>(), nullptr);
}

}  // namespace
}  // namespace lockhaul
