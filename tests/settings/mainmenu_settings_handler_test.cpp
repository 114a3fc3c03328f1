/*
 * Checks how the quality chooser applies a level from 1 to 3 and keeps it under "QualitySetting".
 * Starting reads the stored level, while QualitysettingsCheck and QualitySettingsFunctions take a
 * new one, the former with a click sound. The applied level is held by Application, outside the
 * engine object, so the fixture saves and restores it around each test.
 */
#include <gtest/gtest.h>

#include <optional>

#include "menus/menu_sound_service.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "settings/mainmenu_settings_handler.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

class QualityChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        previousLevel_ = Application::GetQualityLevel();
        // Level 0 is never a level the chooser is expected to apply, so a later 1, 2 or 3 shows
        // that it acted.
        Application::SetQualityLevel(0);
    }
    void TearDown() override {
        Application::SetQualityLevel(previousLevel_);
        Log::SetEcho(true);
    }
    MainmenuSettingsHandler* StartChooser() {
        auto* chooser =
            engine.CreateObject("GraphicsSettingDialogue")->AddComponent<MainmenuSettingsHandler>();
        engine.Frame(1.0 / 60);
        return chooser;
    }
    Engine engine;
    int previousLevel_ = 1;
};

struct StartCase {
    std::optional<int> stored;
    int appliedLevel;
    std::optional<int> storedAfter;
    friend void PrintTo(const StartCase& c, std::ostream* os) {
        *os << "stored " << ::testing::PrintToString(c.stored);
    }
};

class QualityChooserStartTest : public QualityChooserTest,
                                public ::testing::WithParamInterface<StartCase> {};

// Only a missing key is filled in, with 1. An unusable value such as 7 also leads to level 1 but
// stays stored as 7, and no log line reports it.
TEST_P(QualityChooserStartTest, StartAppliesTheStoredLevelOrFallsBackToOne) {
    if (GetParam().stored) {
        Prefs::SetInt("QualitySetting", *GetParam().stored);
    }
    StartChooser();
    EXPECT_EQ(Application::GetQualityLevel(), GetParam().appliedLevel);
    if (GetParam().storedAfter) {
        EXPECT_EQ(Prefs::GetInt("QualitySetting", -100), *GetParam().storedAfter);
    } else {
        EXPECT_FALSE(Prefs::HasKey("QualitySetting"));
    }
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, QualityChooserStartTest,
                         ::testing::Values(StartCase{std::nullopt, 1, 1}, StartCase{1, 1, 1},
                                           StartCase{2, 2, 2}, StartCase{3, 3, 3},
                                           StartCase{0, 1, 0}, StartCase{7, 1, 7},
                                           StartCase{-1, 1, -1}),
                         testing::CaseIndexName());

TEST_F(QualityChooserTest, PickedLevelIsAppliedAtOnceAndKeptForTheNextRun) {
    MainmenuSettingsHandler* chooser = StartChooser();
    chooser->QualitysettingsCheck(3);
    EXPECT_EQ(Application::GetQualityLevel(), 3);
    EXPECT_EQ(Prefs::GetInt("QualitySetting"), 3);

    Application::SetQualityLevel(0);  // a new run starts at the engine's default
    // The frame after Destroy lets the old chooser go before a second one starts, so level 3 can
    // only come from Prefs.
    engine.Destroy(&chooser->gameObject());
    engine.Frame(1.0 / 60);
    StartChooser();
    EXPECT_EQ(Application::GetQualityLevel(), 3);
}

TEST_F(QualityChooserTest, OutOfRangeRequestAppliesLevelOneAndStoresNothing) {
    MainmenuSettingsHandler* chooser = StartChooser();
    chooser->QualitySettingsFunctions(2);
    // 0 and 4 lie just outside the valid range on either side.
    for (int bad : {0, 4, -3, 100}) {
        // Set to 3 anew for each value, so that the 1 expected below must come from this request
        // and not the previous one. The stored 2 from before the loop has to survive.
        Application::SetQualityLevel(3);
        chooser->QualitysettingsCheck(bad);
        EXPECT_EQ(Application::GetQualityLevel(), 1) << bad;
        EXPECT_EQ(Prefs::GetInt("QualitySetting"), 2) << bad;
    }
}

TEST_F(QualityChooserTest, QualityButtonClicksBeforeApplying) {
    testing::MakeSoundService(engine);
    MainmenuSettingsHandler* chooser = StartChooser();
    // Drops what the service logged when it started during StartChooser's frame, leaving just the
    // button's click.
    AudioEventLog::Take();
    chooser->QualitysettingsCheck(2);
    EXPECT_EQ(AudioEventLog::Take(), std::vector<std::string>{"oneshot Sound/Click button_click"});
    EXPECT_EQ(Application::GetQualityLevel(), 2);
    chooser->QualitySettingsFunctions(3);
    EXPECT_TRUE(AudioEventLog::Take().empty()) << "applying alone makes no sound";
}

}  // namespace
}  // namespace lockhaul
