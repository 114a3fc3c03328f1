// The level-selection screen and the shop played through the real game, headless, from a fresh
// installation: real scenes, real store, the automation driver's commands.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/flow_scripts.hpp"
#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

// The tests drive the level-selection screen and the shop through scripts, and the expects written
// in them decide the outcome through ExpectPassed. Where the order or number of reported lines
// matters, a test takes the answers apart itself. ShipsGameplay looks for the scene file, so that
// the first test can either follow Next into gameplay or settle for the scene the loader was asked
// for. Runs within one test share their stored preferences, so the order of the runs matters.
class LevelSelectionFlowTest : public testing::GameRunTest {
protected:
    static bool ShipsGameplay() {
        return std::filesystem::exists(std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "scenes" /
                                       "Gameplay.json");
    }
};

using testing::kEnterLevelSelection;

TEST_F(LevelSelectionFlowTest, AFreshInstallationOpensOnlyTheFirstLevelAndPlaysIt) {
    // Buttons count levels from 1 and SelectedLevel counts from 0, so picking Level1 stores 0.
    // Locked levels show red text and refuse the click.
    std::string script = kEnterLevelSelection;
    script += R"(
active Canvas/LevelButtons
expect ok true
text Canvas/LevelButtons/Level1/LockText
expect ok "UNLOCK"
text Canvas/LevelButtons/Level2/LockText
expect ok "LOCKED"
text Canvas/LevelButtons/Level15/LockText
expect ok "LOCKED"
get Canvas/LevelButtons/Level2/LockText:Text.color
expect ok [1,0,0,1]
get Canvas/LevelButtons/Level1/LockText:Text.color
expect ok [0,0,0,1]
click Canvas/LevelButtons/Level2
expect error not interactable
click Canvas/LevelButtons/Level1
expect ok
pref get SelectedLevel
expect ok int 0
pref get TotalLevels
expect ok int 15
click Canvas/Next
expect ok
)";
    // Without the scene file the wait could not succeed, so only the loader's target is checked.
    if (ShipsGameplay()) {
        script += "wait-scene Gameplay 30\nexpect ok\n";
    } else {
        script += "frames 5\nget LoadingManager.SceneToLoad\nexpect ok \"Gameplay\"\n";
    }
    script += "pref get SelectedLevel\nexpect ok int 0\n";
    ExpectPassed(Run(script));
}

TEST_F(LevelSelectionFlowTest, NextAsksForTheInterstitialAfterTheLoadersOwnAd) {
    // Held loads: the loaded interstitial is shown by the loader's request for "Gameplay"; the
    // screen's own request comes after it, finds none loaded and asks for a new one.
    std::string script = "adnet mode manual\n";
    // Manual mode is set before the first scene wait, so loads requested on the way here are held
    // as well.
    script += kEnterLevelSelection;
    script += R"(
adnet primary interstitial load
adnet primary interstitial load
frames 1
ads
click Canvas/Next
expect ok
scene
ads
)";
    const testing::GameRun run = Run(script);
    ExpectPassed(run);
    // The scene answer serves as a landmark: the block after it is the second ads report, and the
    // first report has already taken away whatever came before the click on Next.
    const std::vector<std::string> ads = run.BlockAfter("ok LevelSelection");
    // Fatal, since both entries are indexed below.
    ASSERT_EQ(ads.size(), 2u) << run.Transcript();
    EXPECT_EQ(ads[0], "primary show interstitial");
    EXPECT_TRUE(ads[1].starts_with("primary load interstitial ")) << ads[1];
}

TEST_F(LevelSelectionFlowTest, APickIsStoredAndForgottenOnTheNextVisit) {
    // Three unlocked levels put the border between Level3, which can be picked, and Level4, which
    // cannot.
    std::string script = "pref set UnlockedLevelsCount int 3\n";
    script += kEnterLevelSelection;
    script += R"(
text Canvas/LevelButtons/Level3/LockText
expect ok "UNLOCK"
click Canvas/LevelButtons/Level4
expect error not interactable
click Canvas/LevelButtons/Level3
expect ok
pref get SelectedLevel
expect ok int 2
click Canvas/Back
expect ok
)";
    // Back returns to the main menu, so the same entry script works again. The stored pick of 2
    // must be 0 once the screen has opened, before anything is clicked.
    script += kEnterLevelSelection;
    script += "pref get SelectedLevel\nexpect ok int 0\n";
    ExpectPassed(Run(script));
}

TEST_F(LevelSelectionFlowTest, APurchaseNeedsTheCoinsAndATooDearOneOffersTheVideo) {
    // This run only prints the object tree, from which the full paths of the shop entries are
    // looked up. The asserts stop the test before an empty path is pasted into the commands below.
    const testing::GameRun layout = Run("wait-scene MainMenu 20\nframes 2\ntree\n");
    ASSERT_EQ(layout.exitCode, 0);
    const std::string truck = testing::PathInTree(layout.answers, "Truck1", "Panel");
    const std::string van = testing::PathInTree(layout.answers, "Van2", "Panel");
    const std::string dialog = testing::PathInTree(layout.answers, "MissingCoins", "ShopPanel");
    ASSERT_FALSE(truck.empty()) << "the main menu shows the shop\n" << layout.Transcript();
    ASSERT_FALSE(van.empty());
    ASSERT_FALSE(dialog.empty());

    std::ostringstream script;
    // The balance covers both outcomes in one run: 2000 coins pay the truck's 1500 and leave 500,
    // which is 5500 short of the van's 6000.
    script << "pref set TotalCoins int 2000\n"
           << "wait-scene MainMenu 20\nframes 2\n"
           << "pref get 0Truck0\nexpect ok int 1\n"
           << "pref get 0Van0\nexpect ok int 1\n"
           << "pref get 0Truck1\nexpect ok absent\n"
           << "text " << truck << "/Price\nexpect ok \"1500\"\n"
           << "active " << truck << "/Lock\nexpect ok true\n"
           << "click " << truck << "/Buy\nexpect ok\n"
           << "pref get TotalCoins\nexpect ok int 500\n"
           << "pref get 0Truck1\nexpect ok int 1\n"
           << "active " << truck << "/Lock\nexpect ok false\n"
           << "active " << truck << "/Buy\nexpect ok false\n"
           << "active " << truck << "/Owned\nexpect ok true\n"
           << "active " << dialog
           << "\nexpect ok false\n"
           // 6000 coins with 500 left: nothing is bought, and the shop says what is missing.
           << "click " << van << "/Buy\nexpect ok\n"
           << "frames 1\n"
           << "pref get TotalCoins\nexpect ok int 500\n"
           << "pref get 0Van2\nexpect ok absent\n"
           << "active " << van << "/Lock\nexpect ok true\n"
           << "active " << dialog << "\nexpect ok true\n"
           << "text " << dialog
           << "/Line\nexpect ok \"You need 5500 more coins.\"\n"
           // Its video button closes it and asks for the rewarded video.
           << "ads\n"
           << "click " << dialog << "/WatchVideo\nexpect ok\n"
           << "frames 1\n"
           << "active " << dialog << "\nexpect ok false\n"
           << "ads\n"
           << "audio\n";
    const testing::GameRun run = Run(script.str());
    ExpectPassed(run);
    // The last bare ok precedes the final ads report, so this block holds what was requested after
    // the video button was pressed.
    const std::vector<std::string> ads = run.BlockAfter("ok", run.Count("ok") - 1);
    // A search rather than a comparison, so other ad lines in the same report do not matter.
    EXPECT_NE(std::find_if(ads.begin(), ads.end(),
                           [](const std::string& line) {
                               return line.starts_with("primary load rewarded");
                           }),
              ads.end())
        << run.Transcript();
    const std::string transcript = run.Transcript();
    // Used only to shorten the failure message: it starts at the last music line, or at the
    // beginning when there is none.
    const size_t lastAudio = transcript.rfind("play SoundManager/Music");
    // Audio is asked for once, at the end of the script, and the count covers all answers, so a
    // second click line from closing the dialog would show up here.
    EXPECT_EQ(std::count(run.answers.begin(), run.answers.end(),
                         "oneshot SoundManager/ButtonClick button_click"),
              1)
        << "the video button clicks once, though it also closes the dialog\n"
        << transcript.substr(lastAudio == std::string::npos ? 0 : lastAudio);

    // The next start shows the truck open, the van still locked, the balance kept.
    std::ostringstream again;
    // A new process on the same store, so these values can only come from what the purchase saved.
    again << "wait-scene MainMenu 20\nframes 2\n"
          << "active " << truck << "/Lock\nexpect ok false\n"
          << "active " << van << "/Lock\nexpect ok true\n"
          << "pref get TotalCoins\nexpect ok int 500\n";
    ExpectPassed(Run(again.str()));
}

}  // namespace
}  // namespace lockhaul
