/*
 * Checks the sound dialog, where music and sound each have an on face and an off face backed by
 * the "Music" and "Sound" keys. Starting the panel reads both keys, shows one face per channel and
 * plays or stops the music. A press stores 0 or 1, swaps the faces and goes through the sound
 * service, whose calls are read back from the audio event log. The service has to be registered
 * before the panel starts, which is why the fixture runs a frame of its own first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menus/menu_sound_service.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "settings/settings_controller.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

using Lines = std::vector<std::string>;

class SettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        testing::MakeSoundService(engine);
        engine.Frame(1.0 / 60);  // the service registers
        AudioEventLog::Take();
    }
    void TearDown() override { Log::SetEcho(true); }

    // The music and sound dialog with its four faces, all shown until the panel starts.
    SettingsController* StartPanel() {
        GameObject* panel = engine.CreateObject("SoundSettingsDialogue");
        auto* controller = panel->AddComponent<SettingsController>();
        controller->musicOnBtn = engine.CreateObject("MusicOn", &panel->transform());
        controller->musicOffBtn = engine.CreateObject("MusicOff", &panel->transform());
        controller->soundOnBtn = engine.CreateObject("SoundOn", &panel->transform());
        controller->soundOffBtn = engine.CreateObject("SoundOff", &panel->transform());
        // The panel starts in this frame, so its faces must be assigned and any stored values set
        // before it.
        engine.Frame(1.0 / 60);
        return controller;
    }
    // Which faces are shown, as "MusicOn SoundOff".
    static std::string Faces(const SettingsController& c) {
        // Built in a fixed order, music before sound and on before off, so tests can compare the
        // whole string. A channel with both faces shown would read "MusicOn MusicOff" and one with
        // none would be absent, and either fails the comparison.
        std::string out;
        for (const Ref<GameObject>* face :
             {&c.musicOnBtn, &c.musicOffBtn, &c.soundOnBtn, &c.soundOffBtn}) {
            if ((*face)->activeSelf()) {
                out += (out.empty() ? "" : " ") + (*face)->name();
            }
        }
        return out;
    }
    Engine engine;
};

struct StartCase {
    std::optional<int> music;
    std::optional<int> sound;
    const char* faces;
    const char* musicLine;
    friend void PrintTo(const StartCase& c, std::ostream* os) {
        *os << "music " << ::testing::PrintToString(c.music) << " sound "
            << ::testing::PrintToString(c.sound);
    }
};

class SettingsPanelStartTest : public SettingsPanelTest,
                               public ::testing::WithParamInterface<StartCase> {};

// Exactly one audio line is expected, so starting makes no click and the sound setting logs
// nothing of its own.
TEST_P(SettingsPanelStartTest, StartShowsOneFacePerChannelAndAppliesTheMusic) {
    if (GetParam().music) {
        Prefs::SetInt("Music", *GetParam().music);
    }
    if (GetParam().sound) {
        Prefs::SetInt("Sound", *GetParam().sound);
    }
    SettingsController* panel = StartPanel();
    EXPECT_EQ(Faces(*panel), GetParam().faces);
    EXPECT_EQ(AudioEventLog::Take(), Lines{GetParam().musicLine});
}

// A missing key counts as on, and otherwise only 1 does. With music 2 and sound 0 both channels
// are off and the track is stopped; with music 1 and sound -1 the track plays although sound is
// off.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPanelStartTest,
    ::testing::Values(StartCase{std::nullopt, std::nullopt, "MusicOn SoundOn",
                                "play Sound/Music main_menu_music"},
                      StartCase{1, 1, "MusicOn SoundOn", "play Sound/Music main_menu_music"},
                      StartCase{0, 1, "MusicOff SoundOn", "stop Sound/Music"},
                      StartCase{2, 0, "MusicOff SoundOff", "stop Sound/Music"},
                      StartCase{1, -1, "MusicOn SoundOff", "play Sound/Music main_menu_music"}),
    testing::CaseIndexName());

TEST_F(SettingsPanelTest, MusicOffThenOnRestartsTheTrackAndLeavesSoundAlone) {
    SettingsController* panel = StartPanel();
    AudioEventLog::Take();
    panel->MusicButtonPressed(false);
    EXPECT_EQ(Prefs::GetInt("Music", -1), 0);
    EXPECT_EQ(Faces(*panel), "MusicOff SoundOn");
    // The click comes before the music changes, in both directions. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(AudioEventLog::Take(),
              (Lines{"oneshot Sound/Click button_click", "stop Sound/Music"}));
    panel->MusicButtonPressed(true);
    EXPECT_EQ(Prefs::GetInt("Music", -1), 1);
    EXPECT_EQ(Faces(*panel), "MusicOn SoundOn");
    EXPECT_EQ(AudioEventLog::Take(),
              (Lines{"oneshot Sound/Click button_click", "play Sound/Music main_menu_music"}));
    EXPECT_FALSE(Prefs::HasKey("Sound"));
}

// Unlike the music buttons, which click both ways, the sound buttons click only when turning sound
// off. The music line is absent in both steps, so the track is left alone.
TEST_F(SettingsPanelTest, TurningSoundOffClicksOnceMoreAndTurningItOnIsSilent) {
    SettingsController* panel = StartPanel();
    AudioEventLog::Take();
    panel->SoundButtonPressed(false);
    EXPECT_EQ(Prefs::GetInt("Sound", -1), 0);
    EXPECT_EQ(Faces(*panel), "MusicOn SoundOff");
    EXPECT_EQ(AudioEventLog::Take(), Lines{"oneshot Sound/Click button_click"});
    panel->SoundButtonPressed(true);
    EXPECT_EQ(Prefs::GetInt("Sound", -1), 1);
    EXPECT_EQ(Faces(*panel), "MusicOn SoundOn");
    EXPECT_TRUE(AudioEventLog::Take().empty());
    EXPECT_FALSE(Prefs::HasKey("Music"));
}

TEST_F(SettingsPanelTest, PanelWithoutTheSoundServiceStillStoresAndShowsFaces) {
    // Removed at once rather than at a later frame, so the service is already gone when the panel
    // starts. Instance can be read here because SetUp's frame registered it.
    engine.DestroyImmediate(&SoundAndMusicController::Instance.Get()->gameObject());
    SettingsController* panel = StartPanel();
    panel->MusicButtonPressed(false);
    panel->SoundButtonPressed(false);
    EXPECT_EQ(Faces(*panel), "MusicOff SoundOff");
    EXPECT_EQ(Prefs::GetInt("Music", -1), 0);
    EXPECT_EQ(Prefs::GetInt("Sound", -1), 0);
    // Holds everything logged since SetUp emptied the log, including the panel's start. The one
    // line comes from the attempt to play music at the start; the two presses add none.
    const std::vector<Log::Line> lines = Log::TakeRecorded();
    ASSERT_EQ(lines.size(), 1u) << "the panel says once that the sound service is missing";
    EXPECT_EQ(lines[0].text,
              "SettingsController: no SoundAndMusicController is registered; PlayMusic skipped");
}

}  // namespace
}  // namespace lockhaul
