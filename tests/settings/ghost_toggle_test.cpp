/*
 * Checks that the ghost setting's two faces follow the stored "Ghost" value and that pressing them
 * stores a new one. Each test builds a closed panel, may store a value first, and then opens the
 * panel and runs a frame. Results are read from three places: the faces' active flags, the
 * in-memory Prefs and the audio event log. Taking the audio log empties it, so each check sees
 * only what happened since the last one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menus/menu_sound_service.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "settings/ghost_toggle.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

using Lines = std::vector<std::string>;

class GhostToggleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        testing::MakeSoundService(engine);
        // The frame lets the sound service start, and whatever it logs while doing so is dropped
        // below.
        engine.Frame(1.0 / 60);
        AudioEventLog::Take();
    }
    void TearDown() override { Log::SetEcho(true); }

    // A closed panel with both faces shown, as the scenes hold it before it first opens.
    GhostToggle* MakePanel() {
        panel_ = engine.CreateObject("Settings");
        // Closed before the toggle is added, so the first opening is the one Open() makes, after
        // the faces are set and the test has stored its value.
        panel_->SetActive(false);
        auto* toggle = panel_->AddComponent<GhostToggle>();
        toggle->ghostOnBtn = engine.CreateObject("GhostOn", &panel_->transform());
        toggle->ghostOffBtn = engine.CreateObject("GhostOff", &panel_->transform());
        return toggle;
    }
    void Open() {
        panel_->SetActive(true);
        engine.Frame(1.0 / 60);
    }
    static std::string Face(const GhostToggle& toggle) {
        const bool on = toggle.ghostOnBtn->activeSelf();
        const bool off = toggle.ghostOffBtn->activeSelf();
        // Equal flags mean the panel shows two faces or none, which gets its own text so that it
        // matches neither expected face.
        return on == off ? "both or neither" : on ? "on" : "off";
    }

    Engine engine;
    GameObject* panel_ = nullptr;
};

struct StoredCase {
    std::optional<int> stored;
    const char* face;
};

class GhostToggleFaceTest : public GhostToggleTest,
                            public ::testing::WithParamInterface<StoredCase> {};

TEST_P(GhostToggleFaceTest, OpeningShowsTheFaceOfTheStoredSettingOnlyAOneIsOn) {
    if (GetParam().stored) {
        Prefs::SetInt("Ghost", *GetParam().stored);
    }
    GhostToggle* toggle = MakePanel();
    Open();
    EXPECT_EQ(Face(*toggle), GetParam().face);
    // A missing key shows "on" but must stay missing: the default is not written back.
    EXPECT_EQ(Prefs::HasKey("Ghost"), GetParam().stored.has_value()) << "opening writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, GhostToggleFaceTest,
                         ::testing::Values(StoredCase{std::nullopt, "on"}, StoredCase{1, "on"},
                                           StoredCase{0, "off"}, StoredCase{2, "off"},
                                           StoredCase{-1, "off"}),
                         testing::CaseIndexName());

TEST_F(GhostToggleTest, EachPressClicksStoresAndShowsItsFaceWhichTheNextOpeningKeeps) {
    GhostToggle* toggle = MakePanel();
    Open();
    toggle->GhostButtonPressed(false);
    // The fallback of -1 is neither stored value, so a press that wrote nothing fails here.
    EXPECT_EQ(Prefs::GetInt("Ghost", -1), 0);
    EXPECT_EQ(Face(*toggle), "off");
    EXPECT_EQ(AudioEventLog::Take(), Lines{"oneshot Sound/Click button_click"});

    panel_->SetActive(false);
    Open();
    EXPECT_EQ(Face(*toggle), "off");

    toggle->GhostButtonPressed(true);
    EXPECT_EQ(Prefs::GetInt("Ghost", -1), 1);
    EXPECT_EQ(Face(*toggle), "on");
    EXPECT_EQ(AudioEventLog::Take(), Lines{"oneshot Sound/Click button_click"});
}

}  // namespace
}  // namespace lockhaul
