/*
 * Checks that showing the object restarts a one-second fade from black, and that the object hides
 * itself at the end.
 */
#include "menus/fade_out.hpp"

#include <gtest/gtest.h>

#include "menus/screen_test_fixture.hpp"
#include "platform/ui/image.hpp"

namespace lockhaul {
namespace {

class FadeOutTest : public testing::ScreenTest {};

TEST_F(FadeOutTest, EachShowingFadesFromBlackToClearOnGameTimeThenHides) {
    GameObject* blackOut = engine.CreateObject("BlackOut");
    blackOut->SetActive(false);
    auto* image = blackOut->AddComponent<Image>();
    // Starts away from 1, so the check after showing proves that the fade sets the alpha itself.
    image->color = {0, 0, 0, 0.3f};
    auto* fade = blackOut->AddComponent<FadeOut>();
    fade->image = image;
    fade->seconds = 1;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        blackOut->SetActive(true);
        EXPECT_FLOAT_EQ(image->color.a, 1) << "a cut starts black";
        RunFrames(30);
        EXPECT_NEAR(image->color.a, 0.5f, 0.02f);
        RunFrames(31);
        EXPECT_FALSE(blackOut->activeSelf());
    }
    // The fade follows game time: slowed a hundredfold, half a second of frames barely fades.
    engine.SetTimeScale(0.01f);
    blackOut->SetActive(true);
    // Half a second at scale 0.01 is 0.005 s of fade, leaving alpha near 0.995.
    RunFrames(30);
    EXPECT_GT(image->color.a, 0.99f);
}

}  // namespace
}  // namespace lockhaul
