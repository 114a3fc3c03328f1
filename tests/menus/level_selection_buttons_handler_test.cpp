/*
 * Checks how the level selection screen sets itself up from the stored progress and what a pick or
 * the back button does. Build() makes a fake screen of level buttons, and the handler's set-up
 * runs in the first frame after it, so stored values and additional buttons must be in place
 * before that frame. Tests then read the button states, labels, marks and stored values back, or
 * call the handler's button methods directly. Services such as the loader and the ads are absent
 * unless a test creates them, and the handler reports those it misses.
 */
#include "menus/level_selection_buttons_handler.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/admob_ads.hpp"
#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "menus/level_selection_button.hpp"
#include "menus/screen_test_fixture.hpp"
#include "mission/level_stars.hpp"
#include "platform/adnet/simulator.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"

namespace lockhaul {
namespace {

// Label colours expected from the handler: red for a locked level, black for an open one.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

// Fixture whose pointers refer to the screen built last: a second Build() replaces both, and the
// helpers then read the newer screen.
class LevelSelectionTest : public testing::ScreenTest {
protected:
    /// The screen with `buttons` level buttons, each a button with a lock label, under a hidden
    /// container.
    void Build(int buttons = 15) {
        GameObject* root = engine.CreateObject("Canvas");
        container = engine.CreateObject("LevelButtons", &root->transform());
        // Hidden at first so that a test can tell that the set-up itself shows it.
        container->SetActive(false);
        for (int i = 0; i < buttons; ++i) {
            GameObject* button =
                engine.CreateObject("Level" + std::to_string(i + 1), &container->transform());
            button->AddComponent<Button>();
            auto* look = button->AddComponent<LevelSelectionButton>();
            look->LockText =
                engine.CreateObject("LockText", &button->transform())->AddComponent<Text>();
            look->StarsText =
                engine.CreateObject("Stars", &button->transform())->AddComponent<Text>();
            look->LockIcon = engine.CreateObject("Padlock", &button->transform());
            look->PickedMark = engine.CreateObject("Picked", &button->transform());
        }
        // The handler sits on the visible canvas and not inside the hidden container, so it can
        // run and then show the container.
        handler = root->AddComponent<LevelSelectionButtonsHandler>();
        handler->LevelButtonsParent = container;
        handler->PickedLevelText =
            engine.CreateObject("PickedLevel", &root->transform())->AddComponent<Text>();
    }

    /// The levels whose pick mark shows.
    std::vector<int> Marked() const {
        // Collects every marked level instead of stopping at the first, so a mark left behind on
        // an old pick makes the comparison fail.
        std::vector<int> marked;
        for (int i = 0; i < static_cast<int>(container->transform().childCount()); ++i) {
            if (Level(i)->GetComponent<LevelSelectionButton>()->PickedMark->activeSelf()) {
                marked.push_back(i);
            }
        }
        return marked;
    }

    // Indexes count from 0 while the object names count from 1: Level(0) is the object "Level1".
    GameObject* Level(int i) const { return &container->transform().GetChild(i)->gameObject(); }
    Text* LockLabel(int i) const {
        return Level(i)->GetComponent<LevelSelectionButton>()->LockText.Get();
    }

    GameObject* container = nullptr;
    LevelSelectionButtonsHandler* handler = nullptr;
};

// One stored progress and its outcome. When `stored` is false the key is not written and
// `unlocked` is ignored; `expectedOpen` is the count limited to 0 to 15, so 40 gives 15 and -3
// gives 0.
struct ProgressCase {
    const char* name;
    bool stored;
    int unlocked;
    int expectedOpen;
    friend void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }
};

class LevelSelectionProgressTest : public LevelSelectionTest,
                                   public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(LevelSelectionProgressTest, OpensExactlyTheLevelsBelowTheUnlockedCount) {
    const ProgressCase& c = GetParam();
    if (c.stored) {
        Prefs::SetInt(GameConstants::UnlockedLevelsCount, c.unlocked);
    }
    Build();
    // The set-up reads the unlocked count during this frame, which is why the value is written
    // before it.
    RunFrames(1);
    for (int j = 0; j < 15; ++j) {
        // A count of 7 opens indexes 0 to 6 and leaves 7 to 14 locked.
        const bool open = j < c.expectedOpen;
        SCOPED_TRACE("level " + std::to_string(j));
        EXPECT_EQ(Level(j)->GetComponent<Button>()->interactable, open);
        EXPECT_EQ(LockLabel(j)->text(), open ? "UNLOCK" : "LOCKED");
        EXPECT_EQ(LockLabel(j)->color, open ? kBlack : kRed);
        EXPECT_EQ(Level(j)->GetComponent<LevelSelectionButton>()->LockIcon->activeSelf(), !open)
            << "the padlock shows on locked levels only";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, LevelSelectionProgressTest,
    ::testing::Values(ProgressCase{"FreshInstallation", false, 0, 1},
                      ProgressCase{"One", true, 1, 1}, ProgressCase{"Seven", true, 7, 7},
                      ProgressCase{"All", true, 15, 15}, ProgressCase{"MoreThanAll", true, 40, 15},
                      ProgressCase{"Zero", true, 0, 0}, ProgressCase{"Negative", true, -3, 0}),
    [](const ::testing::TestParamInfo<ProgressCase>& param) { return param.param.name; });

TEST_F(LevelSelectionTest, EachLevelShowsItsBestStarsAndALevelNeverWonShowsNone) {
    Prefs::SetInt(GameConstants::UnlockedLevelsCount, 4);
    Prefs::SetInt("LevelStars0", 3);
    Prefs::SetInt("LevelStars1", 1);
    Prefs::SetInt("LevelStars2", 9);  // not a result the game writes
    Build();
    RunFrames(1);
    const auto stars = [&](int j) {
        return Level(j)->GetComponent<LevelSelectionButton>()->StarsText->text();
    };
    EXPECT_EQ(stars(0), "\u2605\u2605\u2605");
    // One star earned out of three: one filled star followed by two hollow ones.
    EXPECT_EQ(stars(1), "\u2605\u2606\u2606");
    EXPECT_EQ(stars(2), "");
    // Level 3 is unlocked but has no stored stars, so its label is empty and not three hollow
    // stars.
    EXPECT_EQ(stars(3), "");
}

TEST_F(LevelSelectionTest, EveryVisitResetsThePickAndRewritesTheLevelCount) {
    // Both values differ from what the set-up writes, 0 and 15, so the checks can't pass on
    // leftovers.
    Prefs::SetInt(GameConstants::SelectedLevel, 3);
    Prefs::SetInt(GameConstants::TotalLevels, 9);
    Build();
    RunFrames(1);
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel, -1), 0);
    EXPECT_EQ(Prefs::GetInt(GameConstants::TotalLevels, -1), 15);
    EXPECT_EQ(handler->totalLevels(), 15);
    // Stops the test on a wrong size, because the loop below indexes the list up to 14.
    ASSERT_EQ(handler->LevelButtons.size(), 15u);
    for (int j = 0; j < 15; ++j) {
        EXPECT_EQ(handler->LevelButtons[j].Get(), Level(j)) << "entry " << j;
    }
    EXPECT_EQ(LockLabel(14)->text(), "LOCKED") << "all 15 buttons are handled";
    EXPECT_TRUE(container->activeSelf()) << "the set-up shows the container";
}

TEST_F(LevelSelectionTest, TheLastPickWinsAndIsNotCheckedAgainstTheOpenLevels) {
    // No unlocked count is written, so only level 0 is open, yet the picks of 2, 5 and 12 are all
    // stored.
    Build();
    RunFrames(1);
    handler->LevelDidSelected(2);
    handler->LevelDidSelected(5);
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel, -1), 5);
    handler->LevelDidSelected(12);
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel, -1), 12);
}

TEST_F(LevelSelectionTest, APickMadeOnAnEarlierVisitIsForgotten) {
    Build();
    RunFrames(1);
    handler->LevelDidSelected(3);
    // A second visit: the scene is built again.
    Build();
    // The new handler's set-up runs in this frame and overwrites the stored 3 with 0.
    RunFrames(1);
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel, -1), 0);
}

TEST_F(LevelSelectionTest, EachPickPlaysTheClick) {
    AddClickService();
    Build();
    RunFrames(1);
    // Drops the clicks recorded so far, so the next count covers the single pick.
    TakeClicks();
    handler->LevelDidSelected(0);
    EXPECT_EQ(TakeClicks(), 1);
    // Changed between two picks without a rebuild, so the setting has to be read at the time of
    // the click.
    Prefs::SetInt(GameConstants::Sound, 0);
    handler->LevelDidSelected(0);
    EXPECT_EQ(TakeClicks(), 0) << "the click follows the stored Sound setting";
}

TEST_F(LevelSelectionTest, WithoutTheServicesTheSetUpReportsEachAndStillSetsTheButtonsUp) {
    Prefs::SetInt(GameConstants::UnlockedLevelsCount, 2);
    Build();
    RunFrames(1);
    // The whole list is compared, so the order counts too: the loader is asked for before the ads.
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{
                  "LevelSelectionButtonsHandler: no LoadingManager is registered; HideLoading "
                  "skipped",
                  "LevelSelectionButtonsHandler: no AdmobAds is registered; ShowInterstitial "
                  "skipped"}));
    EXPECT_EQ(LockLabel(1)->text(), "UNLOCK");
    EXPECT_EQ(LockLabel(2)->text(), "LOCKED");
}

TEST_F(LevelSelectionTest, WithoutTheLoaderTheSetUpStillAsksForTheInterstitial) {
    // The simulator is shared by the whole process, so it is reset here and again at the end to
    // keep its record out of other tests.
    adnet::Simulator::Get().Reset();
    auto* ads = engine.CreateObject("Ads")->AddComponent<AdmobAds>();
    ads->interstitialAndroidID = "inter-unit";
    // Lets the ad service start on its own; the lines it records are then thrown away, so an
    // interstitial found later comes from the screen's set-up.
    RunFrames(1);
    adnet::Simulator::Get().TakeRecord();
    Build();
    RunFrames(1);
    const std::vector<std::string> record = adnet::Simulator::Get().TakeRecord();
    EXPECT_TRUE(std::any_of(record.begin(), record.end(), [](const std::string& line) {
        return line.find("interstitial inter-unit") != std::string::npos;
    })) << "the set-up asks the ad service for an interstitial";
    // Only the loader is reported, since the ad service exists in this test.
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"LevelSelectionButtonsHandler: no "
                                                     "LoadingManager is registered; HideLoading "
                                                     "skipped"});
    adnet::Simulator::Get().Reset();
}

TEST_F(LevelSelectionTest, TheSetUpHidesTheLoadingScreenAndBackLoadsTheMainMenu) {
    GameObject* loaderObject = engine.CreateObject("Loader");
    GameObject* screen = engine.CreateObject("LoadingScreen", &loaderObject->transform());
    auto* loader = loaderObject->AddComponent<LoadingManager>();
    // The loading screen is active from its creation, so finding it hidden after the first frame
    // shows that the set-up hid it.
    loader->loadingScreen = screen;
    AddClickService();
    Build();
    RunFrames(1);
    EXPECT_FALSE(screen->activeSelf());
    TakeClicks();
    handler->BackButtonPressed();
    EXPECT_EQ(loader->SceneToLoad, "MainMenu");
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(TakeClicks(), 1);
}

TEST_F(LevelSelectionTest, ToggleLevelButtonsAreSwitchedToo) {
    // Makes the handler with an empty container; the loop fills it before the first frame, so the
    // set-up finds all 15 buttons.
    Build(0);
    for (int i = 0; i < 15; ++i) {
        GameObject* button =
            engine.CreateObject("Level" + std::to_string(i + 1), &container->transform());
        button->AddComponent<Toggle>();
        // Even indexes carry both a Toggle and a Button, odd ones only a Toggle; each control
        // present must follow the lock state.
        if (i % 2 == 0) {
            button->AddComponent<Button>();
        }
        // Its texts, padlock and picked mark stay unassigned, so the set-up also has to cope with
        // empty references.
        button->AddComponent<LevelSelectionButton>();
    }
    Prefs::SetInt(GameConstants::UnlockedLevelsCount, 3);
    RunFrames(1);
    for (int j = 0; j < 15; ++j) {
        GameObject* level = &container->transform().GetChild(j)->gameObject();
        EXPECT_EQ(level->GetComponent<Toggle>()->interactable, j < 3) << "level " << j;
        if (Button* button = level->GetComponent<Button>()) {
            EXPECT_EQ(button->interactable, j < 3) << "level " << j;
        }
    }
}

TEST_F(LevelSelectionTest, FewerButtonsThanLevelsAreReportedAndTheRestStillSetUp) {
    Build(4);
    RunFrames(1);
    const std::vector<std::string> errors = TakeErrors();
    // Searches the list instead of comparing it whole, because the missing loader and ad service
    // are reported as well.
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "LevelSelectionButtonsHandler: 4 level buttons for 15 levels"),
              errors.end());
    EXPECT_EQ(LockLabel(0)->text(), "UNLOCK");
    EXPECT_EQ(LockLabel(3)->text(), "LOCKED");
}

TEST_F(LevelSelectionTest, TheScreenMarksTheLevelNextWillStart) {
    // A pick left from an earlier visit: entering starts again at level 0, and says so.
    Prefs::SetInt(GameConstants::SelectedLevel, 4);
    Prefs::SetInt(GameConstants::UnlockedLevelsCount, 6);
    // Gives index 3 two stars, which the picked-level text must show later.
    LevelStars::Record(3, 2);
    Build();
    RunFrames(1);
    EXPECT_EQ(Marked(), std::vector<int>{0});
    // Index 0 reads as level 1, with nothing after the number because no stars are recorded for
    // it.
    EXPECT_EQ(handler->PickedLevelText->text(), "LEVEL 1");
    handler->LevelDidSelected(3);
    EXPECT_EQ(Marked(), std::vector<int>{3}) << "the mark follows the last pick";
    // Index 3 reads as level 4, followed by two spaces and the label for its two stars.
    EXPECT_EQ(handler->PickedLevelText->text(), "LEVEL 4  " + LevelSelectionButton::StarsLabel(2));
    EXPECT_EQ(Prefs::GetInt(GameConstants::SelectedLevel, -1), 3);
}

}  // namespace
}  // namespace lockhaul
