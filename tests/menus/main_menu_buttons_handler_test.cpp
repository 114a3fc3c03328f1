/*
 * Drives the main menu's handler against a real engine, loader, sound service and simulated ads,
 * and checks what each button does. MakeServices() comes first because the menu's set-up, run in
 * the first frame after MakeMenu(), already uses the loader, the music and the banner. Results are
 * read from logs that are emptied by reading them: audio events, ad requests, log lines and opened
 * addresses. Tests therefore clear these with Settle() before the press they examine, so that only
 * its own effects are compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/admob_ads.hpp"
#include "ads/ads_handler.hpp"
#include "core/loading_manager.hpp"
#include "menus/main_menu_buttons_handler.hpp"
#include "menus/menu_sound_service.hpp"
#include "platform/adnet/simulator.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {
namespace {

using Lines = std::vector<std::string>;

// Counts lines, not occurrences: a line that holds `part` twice still adds one.
int CountContaining(const Lines& lines, const std::string& part) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Fixture that owns the engine and a temporary asset folder; `loader` and `menu` point at
// components living in that engine, and `loader` stays null when a test asks for no loader.
class MainMenuButtonsTest : public ::testing::Test {
protected:
    // Log, preferences, input, ad simulator and application identifier are shared by the whole
    // process, so each gets a known state here before a test uses it.
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        Input::Reset();
        adnet::Simulator::Get().Reset();
        Application::TakeOpenedUrls();
        previousIdentifier_ = Application::identifier();
        Application::SetIdentifier("com.menu.test");
        std::filesystem::copy(std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "audio",
                              assets.root() / "audio");
        // The smallest scene the start button can lead to; the loader needs it under this name.
        assets.Write("scenes/LevelSelection.json", R"({"objects": [{"name": "Levels"}]})");
        // The account name contains a space on purpose, so the web button test also covers its
        // encoding as %20.
        assets.Write("links.json", R"({"storeHost": "store.example", "developerAccount": "Dev Co",
                                       "privacyAddress": "https://example.com/privacy"})");
    }
    void TearDown() override {
        Input::Reset();
        adnet::Simulator::Get().Reset();
        // The identifier is global, so the one found in SetUp is put back for later tests.
        Application::SetIdentifier(previousIdentifier_);
        Application::TakeOpenedUrls();
        Log::SetEcho(true);
    }

    // The services of the first scene: loader (with its loading screen up), sound, ads.
    void MakeServices(bool withLoader = true) {
        if (withLoader) {
            GameObject* loaderObject = engine.CreateObject("Loader");
            loader = loaderObject->AddComponent<LoadingManager>();
            loader->loadingScreen =
                engine.CreateObject("LoadingScreen", &loaderObject->transform());
        }
        testing::MakeSoundService(engine);
        auto* ads = engine.CreateObject("Ads")->AddComponent<AdmobAds>();
        ads->interstitialAndroidID = "inter-unit";
        ads->bannerAndroidID = "banner-unit";
        ads->rewardedVideoAndroidID = "video-unit";
        engine.CreateObject("AdsPolicy")->AddComponent<AdsHandler>();
        // One frame lets the services start; what they record while doing so is then dropped, so
        // the menu's own set-up can be checked alone.
        engine.Frame(1.0 / 60);
        Settle();
    }
    // The menu: a canvas holding every dialog, all shown until the menu starts.
    void MakeMenu() {
        GameObject* canvas = engine.CreateObject("Canvas");
        auto dialog = [&](const char* name) {
            return Ref<GameObject>(engine.CreateObject(name, &canvas->transform()));
        };
        // The menu has an object of its own beside the canvas, so a test can destroy the menu and
        // build another while the engine and services stay.
        menu = engine.CreateObject("MainMenu")->AddComponent<MainMenuButtonsHandler>();
        menu->SettingsDialog = dialog("SettingsDialog");
        menu->CharacterProfileDialgoue = dialog("CharacterProfileDialgoue");
        menu->SoundSettingsDialogue = dialog("SoundSettingsDialogue");
        menu->CarControlsDialogue = dialog("CarControlsDialogue");
        menu->GraphicsSettingDialogue = dialog("GraphicsSettingDialogue");
        menu->ExitDialog = dialog("ExitDialog");
    }
    // Some dialogs are still shown after the set-up, so tests hide all six before a press to see
    // exactly which one it opens.
    void HideAllDialogs() {
        for (Ref<GameObject>* d :
             {&menu->SettingsDialog, &menu->CharacterProfileDialgoue, &menu->SoundSettingsDialogue,
              &menu->CarControlsDialogue, &menu->GraphicsSettingDialogue, &menu->ExitDialog}) {
            (*d)->SetActive(false);
        }
    }
    // Empties the audio, ad and log records by taking them and ignoring the result. Opened
    // addresses are not covered.
    void Settle() {
        AudioEventLog::Take();
        adnet::Simulator::Get().TakeRecord();
        Log::TakeRecorded();
    }
    // Names of the dialogs shown now, in field order.
    std::string ShownDialogs() const {
        // Joins the names with single spaces in a fixed order, so one string comparison checks
        // both the dialogs that show and those that don't.
        std::string out;
        for (const Ref<GameObject>* d :
             {&menu->SettingsDialog, &menu->CharacterProfileDialgoue, &menu->SoundSettingsDialogue,
              &menu->CarControlsDialogue, &menu->GraphicsSettingDialogue, &menu->ExitDialog}) {
            if ((*d)->activeSelf()) {
                out += (out.empty() ? "" : " ") + (*d)->name();
            }
        }
        return out;
    }

    testing::TempAssets assets;
    Engine engine;
    LoadingManager* loader = nullptr;
    MainMenuButtonsHandler* menu = nullptr;
    std::string previousIdentifier_;
};

TEST_F(MainMenuButtonsTest, SetUpHidesLoadingStartsMenuMusicHidesSubDialogsAndShowsTopBanner) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(loader->loadingScreen->activeSelf());
    // All six dialogs start shown, so the three missing here, sound, car controls and graphics,
    // are the ones the set-up hid.
    EXPECT_EQ(ShownDialogs(), "SettingsDialog CharacterProfileDialgoue ExitDialog");
    // Compared as a whole list: the set-up starts the music and plays no click.
    EXPECT_EQ(AudioEventLog::Take(), Lines{"play Sound/Music main_menu_music"});
    const Lines ads = adnet::Simulator::Get().TakeRecord();
    EXPECT_EQ(CountContaining(ads, "primary banner top-center banner-unit"), 1) << ads.size();
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

TEST_F(MainMenuButtonsTest, SetUpWithoutLoaderSkipsOnlyThatStep) {
    MakeServices(/*withLoader=*/false);
    MakeMenu();
    engine.Frame(1.0 / 60);
    const auto lines = Log::TakeRecorded();
    // Exactly one line: the sound and ad services are present, so nothing else may be reported.
    // ASSERT also guards the access to lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Log::Level::Error);
    EXPECT_EQ(lines[0].text,
              "MainMenuButtonsHandler: no LoadingManager is registered; HideLoading skipped");
    EXPECT_EQ(AudioEventLog::Take(), Lines{"play Sound/Music main_menu_music"});
    EXPECT_EQ(ShownDialogs(), "SettingsDialog CharacterProfileDialgoue ExitDialog")
        << "the three sub-dialogs are hidden without the loader";
    EXPECT_EQ(CountContaining(adnet::Simulator::Get().TakeRecord(), "primary banner top-center"),
              1);
}

TEST_F(MainMenuButtonsTest, AMissingLoaderIsReportedOncePerMenu) {
    MakeServices(/*withLoader=*/false);
    MakeMenu();
    engine.Frame(1.0 / 60);
    // Takes the report made by the set-up, so the later check for an empty log covers only the two
    // presses.
    ASSERT_EQ(Log::TakeRecorded().size(), 1u);
    AudioEventLog::Take();
    menu->StartButtonPressed();
    menu->StartButtonPressed();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Log::TakeRecorded().empty()) << "the same menu already said the loader is missing";
    EXPECT_EQ(AudioEventLog::Take(),
              (Lines{"oneshot Sound/Click button_click", "oneshot Sound/Click button_click"}))
        << "each press still clicks";

    // The next visit of the main menu is a new menu, which says it again.
    engine.DestroyImmediate(&menu->gameObject());
    MakeMenu();
    engine.Frame(1.0 / 60);
    const auto lines = Log::TakeRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "MainMenuButtonsHandler: no LoadingManager is registered; HideLoading skipped");
}

TEST_F(MainMenuButtonsTest, BackKeyShowsTheExitDialogWithoutClickOrAd) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    // The exit dialog is still shown after the set-up, so without this the check below would pass
    // even if the key did nothing.
    HideAllDialogs();
    Settle();
    // Opens a new input frame before the key goes down, so the press belongs to the frame the
    // engine runs next.
    Input::BeginFrame();
    Input::PressKey(Key::Escape);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(ShownDialogs(), "ExitDialog");
    Input::BeginFrame();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(ShownDialogs(), "ExitDialog") << "a held key does not count again";
    EXPECT_TRUE(AudioEventLog::Take().empty());
    EXPECT_EQ(CountContaining(adnet::Simulator::Get().TakeRecord(), "interstitial"), 0);
}

TEST_F(MainMenuButtonsTest, ExitButtonClicksShowsTheDialogAndAsksForAnInterstitialEveryTime) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    HideAllDialogs();
    Settle();
    menu->ExitButtonPressed();
    EXPECT_EQ(ShownDialogs(), "ExitDialog");
    EXPECT_EQ(AudioEventLog::Take(), Lines{"oneshot Sound/Click button_click"});
    // One request may leave several lines that mention an interstitial, so the second press is
    // compared with the first instead of with a fixed number.
    const int first = CountContaining(adnet::Simulator::Get().TakeRecord(), "interstitial");
    EXPECT_GE(first, 1);
    menu->ExitButtonPressed();
    EXPECT_EQ(CountContaining(adnet::Simulator::Get().TakeRecord(), "interstitial"), first);
}

TEST_F(MainMenuButtonsTest, DialogButtonsClickAndShowTheirDialog) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    // Pairs a handler method with the one dialog it must show, so a single loop covers all five
    // buttons.
    struct Case {
        void (MainMenuButtonsHandler::*press)();
        const char* shown;
    };
    const Case cases[] = {
        {&MainMenuButtonsHandler::SettingsButtonPressed, "SettingsDialog"},
        {&MainMenuButtonsHandler::SoundControllerDialogueButtonClicked, "SoundSettingsDialogue"},
        {&MainMenuButtonsHandler::GraphicsSettingDialogueButtonClicked, "GraphicsSettingDialogue"},
        {&MainMenuButtonsHandler::CharacterProfileDialogueButtonClicked,
         "CharacterProfileDialgoue"},
        {&MainMenuButtonsHandler::CarControlsDiaglogueButtonClicked, "CarControlsDialogue"},
    };
    for (const Case& c : cases) {
        HideAllDialogs();
        // Clears the previous case's click, so each press is compared with exactly one click and
        // no ad activity.
        Settle();
        (menu->*c.press)();
        EXPECT_EQ(ShownDialogs(), c.shown);
        EXPECT_EQ(AudioEventLog::Take(), Lines{"oneshot Sound/Click button_click"}) << c.shown;
        EXPECT_EQ(adnet::Simulator::Get().TakeRecord().size(), 0u) << c.shown;
    }
}

TEST_F(MainMenuButtonsTest, WebButtonsOpenTheConfiguredPages) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    Settle();
    menu->RateUsButtonPressed();
    menu->MoreAppsButtonPressed();
    menu->PrivacyPolicyButtonPressed();
    // Expected in press order. The first address ends with the identifier set in SetUp, the second
    // with the encoded account name, and the third is the configured privacy address unchanged.
    EXPECT_EQ(Application::TakeOpenedUrls(),
              (Lines{"https://store.example/store/apps/details?id=com.menu.test",
                     "https://store.example/store/apps/developer?id=Dev%20Co",
                     "https://example.com/privacy"}));
    EXPECT_EQ(CountContaining(AudioEventLog::Take(), "oneshot Sound/Click"), 3);
}

TEST_F(MainMenuButtonsTest, StartButtonLoadsLevelSelectionThroughTheLoader) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    Settle();
    menu->StartButtonPressed();
    // The press only names the scene and shows the loading screen; the scene itself changes in
    // later frames.
    EXPECT_EQ(loader->SceneToLoad, "LevelSelection");
    EXPECT_TRUE(loader->loadingScreen->activeSelf());
    EXPECT_EQ(AudioEventLog::Take(), Lines{"oneshot Sound/Click button_click"});
    // Waits at most 120 frames, two seconds of game time, and stops as soon as the scene is
    // active. If it never is, the check after the loop fails instead of the test hanging.
    for (int i = 0; i < 120 && engine.activeSceneName() != "LevelSelection"; ++i) {
        engine.Frame(1.0 / 60);
    }
    EXPECT_EQ(engine.activeSceneName(), "LevelSelection");
}

TEST_F(MainMenuButtonsTest, FreeAdBindingsMakeNoSound) {
    MakeServices();
    MakeMenu();
    engine.Frame(1.0 / 60);
    Settle();
    // Called directly, as a button binding would. The banner goes to the bottom right, unlike the
    // set-up's banner at the top centre, whose record Settle() has already dropped.
    menu->AdmobBanner();
    menu->AdmobIntersitalCall();
    EXPECT_TRUE(AudioEventLog::Take().empty());
    const Lines ads = adnet::Simulator::Get().TakeRecord();
    EXPECT_EQ(CountContaining(ads, "primary banner bottom-right banner-unit"), 1);
    EXPECT_GE(CountContaining(ads, "interstitial"), 1);
}

}  // namespace
}  // namespace lockhaul
