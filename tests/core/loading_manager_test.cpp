/*
 * Drives a LoadingManager inside a running engine and checks its screen, progress label, scene
 * loads and interstitial requests. The fixture builds one loader and an ad setup with an
 * interstitial ready; tests then call LoadScene and step frames until the engine reports the new
 * scene. The loader's progress routine and the engine's own load are separate: hiding the screen
 * ends the first and leaves the second running. Results are read from the screen objects, the log
 * lines and the ad simulator's record, and the last two are emptied at the end of SetUp.
 */
#include "core/loading_manager.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_handler.hpp"
#include "ads/ads_test_fixture.hpp"
#include "platform/adnet/ad_kind.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// A loader with its screen, bar and label, the primary wrapper holding a loaded interstitial
// and the policy, and three empty scenes to go to.
class LoadingManagerTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        for (const char* name : {"MainMenu", "LevelSelection", "Gameplay"}) {
            assets.Write(std::string("scenes/") + name + ".json", R"({"objects": []})");
        }
        loader = MakeLoader("Loader");
        admob = MakeAdmob();
        admob->gameObject().AddComponent<AdsHandler>();
        // The interstitial has to finish loading here, or the ad tests would have nothing ready to
        // show. The record and the log are then drained, so a test sees just what its own calls
        // cause.
        ASSERT_TRUE(Sim().CompleteOldestLoad(adnet::AdKind::Interstitial).Succeeded());
        Sim().TakeRecord();
        LogLines();
    }

    LoadingManager* MakeLoader(const std::string& name) {
        GameObject* object = engine.CreateObject(name);
        // Adding the component may destroy the whole object when a loader is already registered.
        // The Ref turns false in that case, and neither the object nor the manager pointer may be
        // touched afterwards.
        Ref<GameObject> alive(object);
        auto* manager = object->AddComponent<LoadingManager>();
        if (!alive) {
            return nullptr;  // destroyed itself
        }
        GameObject* screen = engine.CreateObject("LoadingScreen", &object->transform());
        // Starts hidden, so a screen seen later was shown by the call under test.
        screen->SetActive(false);
        manager->loadingScreen = screen;
        manager->progressBar =
            engine.CreateObject("Bar", &screen->transform())->AddComponent<Image>();
        manager->progressText =
            engine.CreateObject("Percent", &screen->transform())->AddComponent<Text>();
        return manager;
    }

    bool ScreenShown() const { return loader->loadingScreen->activeSelf(); }
    std::string Label() const { return loader->progressText->text(); }
    float Fill() const { return loader->progressBar->fillAmount(); }

    // Runs frames until `scene` is active (at most 30).
    bool ArriveIn(const std::string& scene) {
        for (int i = 0; i < 30; ++i) {
            if (engine.activeSceneName() == scene) {
                return true;
            }
            RunFrames(1);
        }
        // Covers a scene that becomes active in the thirtieth and last frame.
        return engine.activeSceneName() == scene;
    }

    TempAssets assets;
    LoadingManager* loader = nullptr;
    AdmobAds* admob = nullptr;
};

// One progress value and the text it must give. The label cuts off and does not round: 0.4999 is
// 49.99 percent and reads 49%, and 0.999 reads 99%.
struct LabelCase {
    float progress;
    const char* label;
    friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << "progress " << c.progress; }
};

class LoadingLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LoadingLabelTest, PercentageIsTruncatedTowardZero) {
    EXPECT_EQ(LoadingManager::ProgressLabel(GetParam().progress), GetParam().label);
}

// The last three rows pin bad input: NaN and negative progress read 0%, and anything above 1 is
// held at 100%.
INSTANTIATE_TEST_SUITE_P(Progress, LoadingLabelTest,
                         ::testing::Values(LabelCase{0.0f, "0%"}, LabelCase{0.009f, "0%"},
                                           LabelCase{0.49f, "49%"}, LabelCase{0.4999f, "49%"},
                                           LabelCase{0.5f, "50%"}, LabelCase{0.9f, "90%"},
                                           LabelCase{0.999f, "99%"}, LabelCase{1.0f, "100%"},
                                           LabelCase{NAN, "0%"}, LabelCase{-0.5f, "0%"},
                                           LabelCase{3.0f, "100%"}),
                         testing::CaseIndexName());

TEST_F(LoadingManagerTest, FirstLoaderRegistersAndSurvivesASecondDestroysItselfAtOnce) {
    EXPECT_EQ(LoadingManager::Instance.Get(), loader);
    EXPECT_EQ(MakeLoader("Second"), nullptr);
    EXPECT_EQ(engine.FindByPath("Second"), nullptr) << "gone during its creation";
    EXPECT_EQ(LoadingManager::Instance.Get(), loader);

    // Loaded through the engine and not the loader, so this shows that the loader's object and the
    // children wired to it outlive a plain scene change.
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    ASSERT_TRUE(LoadingManager::Instance);
    EXPECT_TRUE(loader->loadingScreen) << "the screen lives on with the loader";
    EXPECT_TRUE(loader->progressBar);
    EXPECT_TRUE(loader->progressText);
}

TEST_F(LoadingManagerTest, LoaderArrivingWithASceneNeverActs) {
    assets.Write("scenes/WithLoader.json", R"({"objects": [
        {"name": "Loader2", "components": [{"type": "LoadingManager", "loadingScreen": "Loader2/Screen"}],
         "children": [{"name": "Screen"}]}]})");
    // The second loader comes out of the scene file this time and brings its own screen. It is
    // gone once the scene is active, and the first one's screen is still up because nothing here
    // called HideLoading.
    loader->LoadScene("WithLoader");
    ASSERT_TRUE(ArriveIn("WithLoader"));
    EXPECT_EQ(engine.FindByPath("Loader2"), nullptr);
    EXPECT_EQ(LoadingManager::Instance.Get(), loader);
    EXPECT_TRUE(ScreenShown()) << "the first keeps its screen";
}

TEST_F(LoadingManagerTest, ScreenShowsTheProgressUntilTheSceneArrivesAndStaysUp) {
    loader->LoadScene("Gameplay");
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(loader->SceneToLoad, "Gameplay");
    EXPECT_EQ(Label(), "0%") << "the first step runs at once";
    EXPECT_EQ(Fill(), 0.0f);

    std::vector<std::string> labels;
    float lastFill = 0.0f;
    // The limit of 30 frames ends the loop if the scene never arrives; the assertion after it then
    // reports that.
    while (engine.activeSceneName() != "Gameplay" && labels.size() < 30) {
        RunFrames(1);
        labels.push_back(Label());
        EXPECT_EQ(Label(), LoadingManager::ProgressLabel(Fill())) << "bar and label agree";
        EXPECT_GE(Fill(), lastFill);
        lastFill = Fill();
    }
    ASSERT_EQ(engine.activeSceneName(), "Gameplay");
    EXPECT_THAT(labels, Contains("90%")) << "the engine's parsed stage";
    EXPECT_THAT(labels, Not(Contains("100%"))) << "a finished load is not drawn";

    RunFrames(2);  // the routine ends with the load
    // A marker text: a routine that was still running would overwrite it with a percentage during
    // the next two frames.
    loader->progressText->SetText("idle");
    RunFrames(2);
    EXPECT_EQ(Label(), "idle");
    EXPECT_TRUE(ScreenShown()) << "only the arriving scene hides it";
}

TEST_F(LoadingManagerTest, HideLoadingHidesTheScreenAndStopsARunningLoadRoutine) {
    loader->LoadScene("Gameplay");
    // Called before any frame has passed, so the routine is stopped right after its first step.
    // The marker text set next has to survive until the scene arrives.
    loader->HideLoading();
    EXPECT_FALSE(ScreenShown());
    loader->progressText->SetText("hidden");
    ASSERT_TRUE(ArriveIn("Gameplay")) << "the engine's load itself goes on";
    EXPECT_EQ(Label(), "hidden");
    EXPECT_FALSE(ScreenShown());
}

TEST_F(LoadingManagerTest, HideLoadingWithNothingRunningOnlyHides) {
    // Switched on by hand, so the screen is visible with no routine behind it. The second
    // HideLoading shows that repeating the call on a hidden screen changes nothing.
    loader->loadingScreen->SetActive(true);
    loader->HideLoading();
    EXPECT_FALSE(ScreenShown());
    loader->HideLoading();
    EXPECT_FALSE(ScreenShown());
}

TEST_F(LoadingManagerTest, SecondRequestWhileLoadingStartsASecondLoad) {
    loader->LoadScene("Gameplay");
    loader->LoadScene("LevelSelection");
    EXPECT_EQ(loader->SceneToLoad, "LevelSelection");
    std::vector<std::string> loaded;
    // Runs all 30 frames even after both scenes have arrived, so an unexpected extra load would be
    // caught too. The loads finish in the order they were asked for, which leaves the later
    // request as the active scene.
    for (int i = 0; i < 30; ++i) {
        RunFrames(1);
        for (const std::string& line : LogLines()) {
            // With a start position of 0, rfind matches at the beginning of the line or not at
            // all.
            if (line.rfind("info Scene '", 0) == 0) {
                loaded.push_back(line);
            }
        }
    }
    EXPECT_THAT(loaded,
                ElementsAre("info Scene 'Gameplay' loaded", "info Scene 'LevelSelection' loaded"));
    EXPECT_EQ(engine.activeSceneName(), "LevelSelection");
}

struct AdCase {
    const char* scene;
    int interstitialShows;
    friend void PrintTo(const AdCase& c, std::ostream* os) { *os << c.scene; }
};

class LoaderAdTest : public LoadingManagerTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(LoaderAdTest, EverySceneButTheMainMenuOffersThePrimaryInterstitial) {
    // No frame is run, so the interstitial must be requested inside the LoadScene call itself.
    loader->LoadScene(GetParam().scene);
    const std::vector<std::string> record = Sim().TakeRecord();
    EXPECT_EQ(std::count(record.begin(), record.end(), "primary show interstitial"),
              GetParam().interstitialShows);
}

// The exemption is for the exact text: different case or a trailing space makes it another scene,
// and the ad is offered.
INSTANTIATE_TEST_SUITE_P(Scenes, LoaderAdTest,
                         ::testing::Values(AdCase{"MainMenu", 0}, AdCase{"LevelSelection", 1},
                                           AdCase{"Gameplay", 1}, AdCase{"mainmenu", 1},
                                           AdCase{"MainMenu ", 1}),
                         [](const ::testing::TestParamInfo<AdCase>& param) {
                             std::string name;
                             for (char c : std::string(param.param.scene)) {
                                 // gtest accepts only letters, digits and underscores in names, so
                                 // "MainMenu " becomes MainMenu_ and stays distinct from MainMenu.
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST_F(LoadingManagerTest, UnknownSceneIsPassedToTheEngineWhichRefusesIt) {
    loader->LoadScene("../Secret");
    EXPECT_EQ(loader->SceneToLoad, "../Secret");
    EXPECT_THAT(LogLines(), Contains("error Scene '../Secret' is not in the build"));
    RunFrames(3);
    // No scene has been loaded in this test, so the active name stays empty after the refusal,
    // although SceneToLoad keeps the refused name.
    EXPECT_EQ(engine.activeSceneName(), "");
}

TEST_F(LoadingManagerTest, MissingAdPolicySkipsTheAdRequestButNotTheLoad) {
    // The AdsHandler sits on the same object as the ad wrapper, so destroying that object removes
    // the policy as well.
    engine.DestroyImmediate(&admob->gameObject());
    loader->LoadScene("Gameplay");
    EXPECT_THAT(LogLines(),
                Contains("error LoadingManager: no AdsHandler is registered; AdmobOnly skipped"));
    EXPECT_TRUE(ScreenShown());
    EXPECT_TRUE(ArriveIn("Gameplay"));
}

}  // namespace
}  // namespace lockhaul::testing
