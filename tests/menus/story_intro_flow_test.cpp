// The first-run intro and the story played through the real game, headless: the intro leads into
// the story, the story greets the player by the stored name and picture, and finishing it once
// offers the intro's skip button from then on.

#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

class StoryIntroFlowTest : public testing::GameRunTest {
protected:
    /// The JSON value of a `get` answer ("ok VALUE").
    static nlohmann::json Value(const testing::GameRun& run, size_t index) {
        const std::string& answer = run.answers.at(index);
        EXPECT_TRUE(answer.starts_with("ok ")) << answer;
        return nlohmann::json::parse(answer.substr(3), nullptr, false);
    }
    /// `script` with the dialogs' placeholder paths replaced by where the menu put them.
    static std::string Placed(std::string script, const std::string& intro,
                              const std::string& story, const std::string& profile) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"INTRO", intro},
                                       {"STORY", story},
                                       {"PROFILE", profile}}) {
            for (size_t at = script.find(from); at != std::string::npos;
                 at = script.find(from, at + to.size())) {
                script.replace(at, from.size(), to);
            }
        }
        return script;
    }
};

TEST_F(StoryIntroFlowTest, TheIntroLeadsIntoTheStoryAndFinishingItOffersTheSkipButton) {
    // Where the main menu places the three dialogs is its own layout; look them up first.
    const testing::GameRun layout = Run("wait-scene MainMenu 20\ntree\n");
    const std::string intro = testing::PathInTree(layout.answers, "IntroText");
    const std::string story = testing::PathInTree(layout.answers, "StoryDialog");
    const std::string profile = testing::PathInTree(layout.answers, "ProfileDialog");
    ASSERT_FALSE(intro.empty() || story.empty() || profile.empty()) << layout.Transcript();
    // The layout run was the first start; the intro shows on every start.
    std::string script = R"(
pref set PlayerName string Ann
pref set PlayerCharacters int 2
wait-scene MainMenu 20
expect ok
frames 2
active INTRO
expect ok true
active INTRO/Skip
expect ok false
wait 1
click INTRO/Continue
expect ok
active INTRO
expect ok false
active STORY
expect ok true
wait 2
text STORY/Panel/Dialog
expect ok "Hello Ann! How are You ?"
active STORY/Panel/Next
expect ok true
click STORY/Panel/Next
expect ok
wait 2
text STORY/Panel/Dialog
expect ok "Hello Sir, I am Good..."
get STORY/Panel/Avatar:Image.sprite
get PROFILE:ProfileSetupScript.ProfileCharacters
)";
    // Lines 2 to 7; the longest takes under 6 s at 60 frames a second.
    for (int line = 2; line < 8; ++line) {
        script += "click STORY/Panel/Next\nexpect ok\nwait 7\n";
    }
    script += R"(
text STORY/Panel/Dialog
expect ok "Good Luck Ann....!"
pref has StartAnim
expect ok false
click STORY/Panel/Next
expect ok
pref get StartAnim
expect ok int 1
active STORY/Panel/Next
expect ok false
)";
    const testing::GameRun run = Run(Placed(script, intro, story, profile));
    ExpectPassed(run);
    // The player's line shows the picture of the character chosen in the profile.
    size_t avatarAnswer = 0;
    for (size_t i = 0; i + 1 < run.answers.size(); ++i) {
        if (run.answers[i] == "ok \"Hello Sir, I am Good...\"") {
            avatarAnswer = i + 2;  // after the expect's own "ok"
        }
    }
    ASSERT_GT(avatarAnswer, 0u) << run.Transcript();
    const nlohmann::json avatar = Value(run, avatarAnswer);
    const nlohmann::json characters = Value(run, avatarAnswer + 1);
    ASSERT_TRUE(characters.is_array() && characters.size() >= 4) << characters.dump();
    EXPECT_EQ(avatar, characters[2]);

    std::string second = R"(
wait-scene MainMenu 20
expect ok
frames 2
active INTRO/Skip
expect ok true
click INTRO/Skip
expect ok
active INTRO
expect ok false
active STORY
expect ok false
)";
    ExpectPassed(Run(Placed(second, intro, story, profile)));
}

TEST_F(StoryIntroFlowTest, TheStoryPlaysOverTheYardAndTheMenuComesBackWhenItCloses) {
    const std::string script = R"(
wait-scene MainMenu 20
expect ok
frames 2
click IntroText/Continue
expect ok
frames 2
active StoryCamera
expect ok true
active StoryDialog
expect ok true
active Canvas/MainPanel
expect ok false
active ShopPanel
expect ok false
wait 60
get StoryCamera:CamMovement.index
expect ok 4
click StoryDialog/Panel/Close
expect ok
frames 2
active StoryCamera
expect ok false
active Canvas/MainPanel
expect ok true
active ShopPanel
expect ok true
active Yard/YardCamera
expect ok true
wait 20
active StoryDialog
expect ok false
)";
    ExpectPassed(Run(script));
}

}  // namespace
}  // namespace lockhaul
