/*
 * Checks an intro that types its pages letter by letter onto a label. Letters follow real time,
 * while the pause before StartNext swaps in the next page follows game time, and the last page
 * stays. Build wires the component by hand, and typing begins with the first frame after it, so
 * stored values are set before that frame. Frame steps are picked so that letters and pauses fall
 * on known frame counts.
 */
#include "menus/starting_animation_controller.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/screen_test_fixture.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

class IntroTest : public testing::ScreenTest {
protected:
    // Five frames make the 0.05 s between letters, and 100 frames make the one-second pause.
    static constexpr double kStep = 0.01;  // a typed letter every five frames

    void Build(std::vector<std::string> pages, int firstPage = 0) {
        GameObject* root = engine.CreateObject("Intro");
        label = engine.CreateObject("Page", &root->transform())->AddComponent<Text>();
        skip = engine.CreateObject("Skip", &root->transform());
        intro = root->AddComponent<StartingAnimationController>();
        // Filling the fields after AddComponent is early enough, because the component first needs
        // them when it starts on the next frame.
        intro->Texts = std::move(pages);
        intro->index = firstPage;
        intro->StoryText = label;
        intro->SkipButton = skip;
    }

    // Borrowed pointers to objects the engine created; they are null until Build has run.
    Text* label = nullptr;
    GameObject* skip = nullptr;
    StartingAnimationController* intro = nullptr;
};

TEST_F(IntroTest, TheSkipButtonIsHiddenUntilTheStoryWasFinishedOnce) {
    Build({"Hi"});
    RunFrames(1);
    EXPECT_FALSE(skip->activeSelf());
}

class IntroSkipKeyTest : public IntroTest, public ::testing::WithParamInterface<int> {};

// The parameter is a case number, not the stored value. What counts is that the key exists: an int
// of 1, an int of 0 and a string all keep the button.
TEST_P(IntroSkipKeyTest, AnyStoredStartAnimKeepsTheSkipButton) {
    switch (GetParam()) {
        case 0:
            Prefs::SetInt("StartAnim", 1);
            break;
        case 1:
            Prefs::SetInt("StartAnim", 0);
            break;
        case 2:
            Prefs::SetString("StartAnim", "");
            break;
    }
    Build({"Hi"});
    RunFrames(1);
    EXPECT_TRUE(skip->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(StoredValues, IntroSkipKeyTest, ::testing::Values(0, 1, 2),
                         testing::IntCaseName);

TEST_F(IntroTest, WithStartAnimTheSkipButtonKeepsItsSceneState) {
    Prefs::SetInt("StartAnim", 1);
    Build({"Hi"});
    // With the key present the component leaves the active flag alone, so a button hidden by the
    // scene is not switched on.
    skip->SetActive(false);
    RunFrames(1);
    EXPECT_FALSE(skip->activeSelf());
}

TEST_F(IntroTest, PagesTypeOnRealTimeWithAOneSecondPauseBetweenThem) {
    Build({"abc", "de"});
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "a");
    EXPECT_EQ(intro->Objective, "abc");
    // The letters of "abc" come on frames 1, 6 and 11, so after five frames there is still one
    // letter and the sixth brings the second.
    RunFrames(4, kStep);
    EXPECT_EQ(label->text(), "a");
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "ab");
    RunFrames(5, kStep);
    EXPECT_EQ(label->text(), "abc");
    EXPECT_TRUE(intro->IsInvoking("StartNext"));
    // The pause starts with the last letter: 99 frames reach 0.99 s, and the hundredth swaps the
    // page and types its first letter in the same frame.
    RunFrames(99, kStep);
    EXPECT_EQ(label->text(), "abc");
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "d") << "the next page replaces the last one";
    EXPECT_EQ(intro->index, 1);
    EXPECT_EQ(intro->Objective, "de");
    RunFrames(5, kStep);
    EXPECT_EQ(label->text(), "de");
    RunFrames(300, kStep);
    EXPECT_EQ(label->text(), "de") << "the last page stays";
    EXPECT_EQ(intro->index, 1);
}

TEST_F(IntroTest, ASlowTimeScaleStretchesOnlyThePausesNotTheLetters) {
    Build({"abc", "de"});
    RunFrames(1, kStep);
    engine.SetTimeScale(0.001f);
    RunFrames(10, kStep);
    EXPECT_EQ(label->text(), "abc") << "letters keep their real-time pace";
    // The 1 s pause is 1000 s of real time now.
    RunFrames(3300, 0.3);
    // 3300 frames of 0.3 s are 990 s, or 0.99 s of game time. The next 40 frames add 12 s, which
    // crosses the 1000 s mark and leaves a few frames for the second letter.
    EXPECT_EQ(label->text(), "abc");
    RunFrames(40, 0.3);
    EXPECT_EQ(label->text(), "de");
}

TEST_F(IntroTest, AnIntroStartingAtItsLastPageTypesItAndStops) {
    Build({"one", "xy"}, 1);
    RunFrames(200, kStep);
    EXPECT_EQ(label->text(), "xy");
    EXPECT_EQ(intro->index, 1);
    EXPECT_FALSE(intro->IsInvoking("StartNext"));
}

TEST_F(IntroTest, AnEmptyPageTypesNothingAndTheIntroStopsThere) {
    Build({"", "later"});
    RunFrames(200, kStep);
    EXPECT_EQ(label->text(), "");
    // Two seconds pass without the index moving: an empty page does not schedule the next one, so
    // it ends the intro even with pages after it.
    EXPECT_EQ(intro->index, 0);
}

TEST_F(IntroTest, AOneLetterPageIsCompleteAtOnce) {
    Build({"a", "b"});
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "a");
    // The only letter is also the last, so the pause is scheduled in the frame that types it.
    EXPECT_TRUE(intro->IsInvoking("StartNext"));
}

TEST_F(IntroTest, APageOutsideTheTextsIsAnErrorAndTypesNothing) {
    Build({"a"}, 3);
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"StartingAnimationController: no page 3"});
}

TEST_F(IntroTest, AMultiByteLetterIsTypedWhole) {
    // The accented letter takes more than one byte in UTF-8; typing byte by byte would show a
    // broken piece of it after the first frame.
    Build({"é!"});
    RunFrames(1, kStep);
    EXPECT_EQ(label->text(), "é");
}

}  // namespace
}  // namespace lockhaul
