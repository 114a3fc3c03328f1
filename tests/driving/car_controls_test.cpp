/*
 * Checks how the stored steering mode becomes two flags in the global VehicleSettings, and how the
 * in-game switch and the menu chooser differ. A switcher reads Prefs in the first frame after it
 * is created, so tests store the mode first, then add the switcher, then run a frame.
 * ChangeControls() afterwards moves the live mode without writing it back, while the menu chooser
 * writes the stored mode and leaves the flags alone. The tilt hint adds a second stored value,
 * isFirstTime, and a delay in game time. Clicks are counted through the fixture's sound service.
 */
#include <gtest/gtest.h>

#include <optional>

#include "driving/button_click_sound.hpp"
#include "driving/car_controls.hpp"
#include "driving/mainmenu_car_controls_setter.hpp"
#include "driving_fixture.hpp"
#include "platform/engine/time.hpp"
#include "support/case_names.hpp"

namespace lockhaul::testing {
namespace {

class CarControlsTest : public DrivingTest {
protected:
    // The service is added after the base SetUp, which opens the settings and sets the asset root
    // that the click sound needs.
    void SetUp() override {
        DrivingTest::SetUp();
        AddSoundService();
    }
    // A switcher with a hidden tilt hint; its Start runs in the next frame.
    CarControls* AddSwitcher(bool withHint = true) {
        GameObject* object = engine.CreateObject("CarControls");
        auto* switcher = object->AddComponent<CarControls>();
        if (withHint) {
            hint = engine.CreateObject("TiltHelp");
            // The hint starts hidden, so finding it active later means that the switcher showed
            // it.
            hint->SetActive(false);
            switcher->tiltHelpObject = hint;
        }
        return switcher;
    }
    static bool Tilt() { return VehicleSettings::Global().useTiltSteering; }
    static bool Wheel() { return VehicleSettings::Global().useSteeringWheel; }

    // Held as a Ref because the switcher destroys the object: the Ref then tests false, which is
    // how the tests tell destroyed from merely hidden.
    Ref<GameObject> hint;
};

// One start of a scene: the stored value, or none for a new installation, and the flags and raw
// mode expected after the first frame.
struct StoredMode {
    std::optional<int> stored;
    bool tilt;
    bool wheel;
    int current;
};

void PrintTo(const StoredMode& mode, std::ostream* out) {
    if (mode.stored) {
        *out << "stored " << *mode.stored;
    } else {
        *out << "nothing stored";
    }
}

class CarControlsStoredModeTest : public CarControlsTest,
                                  public ::testing::WithParamInterface<StoredMode> {};

TEST_P(CarControlsStoredModeTest, SceneStartAppliesTheStoredMode) {
    const StoredMode mode = GetParam();
    if (mode.stored) {
        Prefs::SetInt(GameConstants::CarControls, *mode.stored);
    }
    // Flags left over from an earlier mission must not survive the start.
    VehicleSettings::Global().useTiltSteering = !mode.tilt;
    // Both flags start as the opposite of what is expected, so a start that left either one
    // untouched would fail.
    VehicleSettings::Global().useSteeringWheel = !mode.wheel;
    CarControls* switcher = AddSwitcher();
    Frame();
    EXPECT_EQ(Tilt(), mode.tilt);
    EXPECT_EQ(Wheel(), mode.wheel);
    EXPECT_EQ(switcher->currentControl(), mode.current) << "the raw stored value";
    EXPECT_EQ(hint->activeSelf(), mode.tilt) << "fresh installation: the hint comes with tilt";
    EXPECT_EQ(Clicks(), 0);
}

// Mode 2 sets the wheel flag, mode 3 the tilt flag, and mode 1 neither. With nothing stored the
// mode is 1. Values outside 1 to 3 act like 1 on the flags but are kept as they are, so -7 stays
// -7.
INSTANTIATE_TEST_SUITE_P(
    Modes, CarControlsStoredModeTest,
    ::testing::Values(StoredMode{std::nullopt, false, false, 1}, StoredMode{1, false, false, 1},
                      StoredMode{2, false, true, 2}, StoredMode{3, true, false, 3},
                      StoredMode{0, false, false, 0}, StoredMode{4, false, false, 4},
                      StoredMode{-7, false, false, -7}));

TEST_F(CarControlsTest, RegistersWhenCreatedTheLastOneWinning) {
    CarControls* first = AddSwitcher(false);
    EXPECT_EQ(CarControls::Instance.Get(), first);
    CarControls* second = AddSwitcher(false);
    EXPECT_EQ(CarControls::Instance.Get(), second);
}

TEST_F(CarControlsTest, InGameSwitchCyclesOneModePerPressWithAClick) {
    Prefs::SetInt(GameConstants::CarControls, 1);
    CarControls* switcher = AddSwitcher();
    Frame();
    struct Step {
        bool tilt;
        bool wheel;
        int current;
    };
    // Starting from mode 1 the presses give 2, 3, 1 and 2 again. The fourth step shows that the
    // cycle goes on after wrapping round.
    const Step cycle[] = {{false, true, 2}, {true, false, 3}, {false, false, 1}, {false, true, 2}};
    for (const Step& step : cycle) {
        switcher->ChangeControls();
        // Clicks() empties the event log, so 1 here means one click for this press and not a
        // running total.
        EXPECT_EQ(Clicks(), 1);
        EXPECT_EQ(Tilt(), step.tilt);
        EXPECT_EQ(Wheel(), step.wheel);
        EXPECT_EQ(switcher->currentControl(), step.current);
    }
    EXPECT_EQ(Prefs::GetInt(GameConstants::CarControls), 1) << "the switch stores nothing";
}

TEST_F(CarControlsTest, OutOfRangeStoredModesSwitchOnToTheSteeringWheel) {
    for (int stored : {0, 4}) {
        Prefs::SetInt(GameConstants::CarControls, stored);
        // Each round adds a fresh switcher, since the stored value is read at its start and not on
        // later presses.
        CarControls* switcher = AddSwitcher(false);
        Frame();
        switcher->ChangeControls();
        EXPECT_TRUE(Wheel()) << stored;
        EXPECT_FALSE(Tilt()) << stored;
        EXPECT_EQ(switcher->currentControl(), 2);
    }
}

TEST_F(CarControlsTest, TiltHintShowsOnceForThreeSecondsOfGameTime) {
    Prefs::SetInt(GameConstants::CarControls, 3);
    AddSwitcher();
    Frame();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->activeSelf());
    // The marker is written when the hint appears and not when it goes, so a mission that is left
    // within the three seconds still counts as having shown it.
    EXPECT_EQ(Prefs::GetInt("isFirstTime", 0), 1) << "marked the moment it shows";
    Time::SetTimeScale(0.5f);
    Frames(60 * 5);  // 2.5 s of game time
    EXPECT_TRUE(hint) << "delays stretch with the time scale";
    Time::SetTimeScale(1);
    // Forty frames at full speed add 0.67 s to the 2.5 s, about 3.17 s in all, just past the
    // limit.
    Frames(40);
    EXPECT_FALSE(hint) << "destroyed 3 s of game time after it showed";
}

TEST_F(CarControlsTest, NextMissionInTiltShowsNoHint) {
    Prefs::SetInt("isFirstTime", 1);
    Prefs::SetInt(GameConstants::CarControls, 3);
    AddSwitcher();
    Frame();
    EXPECT_TRUE(Tilt());
    EXPECT_FALSE(hint->activeSelf());
    // Four seconds is longer than the hint's three, so a removal scheduled without showing the
    // hint would be caught.
    Frames(4 * 60);
    EXPECT_TRUE(hint) << "never shown, never destroyed";
}

TEST_F(CarControlsTest, FirstSwitchIntoTiltShowsTheHint) {
    Prefs::SetInt(GameConstants::CarControls, 2);
    CarControls* switcher = AddSwitcher();
    Frame();
    EXPECT_FALSE(hint->activeSelf());
    // One press goes from the wheel, mode 2, to tilt, mode 3. The marker is still unset, so the
    // hint appears now instead of at the scene start.
    switcher->ChangeControls();
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(Prefs::GetInt("isFirstTime", 0), 1);
}

TEST_F(CarControlsTest, SwitchingAwayFromTiltLeavesTheHintUpForItsThreeSeconds) {
    Prefs::SetInt(GameConstants::CarControls, 3);
    CarControls* switcher = AddSwitcher();
    Frame();
    Frames(60);
    // This press comes one second in and leaves tilt for mode 1. The hint's removal is already
    // running and is neither cancelled nor hurried.
    switcher->ChangeControls();
    EXPECT_FALSE(Tilt());
    EXPECT_TRUE(hint && hint->activeSelf());
    Frames(60);
    EXPECT_TRUE(hint);
    // 60 + 60 + 70 frames are about 3.17 s since the hint appeared.
    Frames(70);
    EXPECT_FALSE(hint);
    // Back into tilt: the hint is gone for the rest of the scene, and nothing breaks.
    switcher->ChangeControls();
    // Two presses lead from mode 1 through 2 back to 3, with the hint already destroyed.
    switcher->ChangeControls();
    EXPECT_TRUE(Tilt());
}

TEST_F(CarControlsTest, WithoutAHintObjectTheMarkerIsStillWritten) {
    Prefs::SetInt(GameConstants::CarControls, 3);
    AddSwitcher(false);
    Frame();
    EXPECT_TRUE(Tilt());
    EXPECT_EQ(Prefs::GetInt("isFirstTime", 0), 1);
    // The run goes past the three seconds to show that the missing hint causes no trouble when its
    // removal would be due.
    Frames(4 * 60);
}

TEST_F(CarControlsTest, ANewSceneStartBringsBackTheStoredMode) {
    Prefs::SetInt(GameConstants::CarControls, 2);
    CarControls* switcher = AddSwitcher(false);
    Frame();
    switcher->ChangeControls();
    // Two presses take the stored mode 2 through 3 to 1, so both flags are off while the stored
    // value is still 2.
    switcher->ChangeControls();
    EXPECT_FALSE(Wheel());
    AddSwitcher(false);  // the restarted level's switcher
    Frame();
    EXPECT_TRUE(Wheel());
    EXPECT_FALSE(Tilt());
}

TEST_F(CarControlsTest, MainMenuChooserStoresWhatItsButtonPassesWithAClick) {
    auto* chooser = engine.CreateObject("Chooser")->AddComponent<MainmenuCarControlsSetter>();
    // The 9 shows that the chooser stores what it is given without checking the range. The
    // switcher deals with such values when it starts.
    for (int value : {3, 2, 1, 9}) {
        chooser->SetCarControlsPref(value);
        EXPECT_EQ(Prefs::GetInt(GameConstants::CarControls), value);
        EXPECT_EQ(Clicks(), 1);
    }
    EXPECT_FALSE(Tilt()) << "the chooser changes nothing in the vehicle package";
    EXPECT_FALSE(Wheel());
}

}  // namespace
}  // namespace lockhaul::testing

namespace lockhaul::testing {
namespace {

TEST_F(DrivingTest, ClickRelayPlaysTheServicesClickOrSaysWhyNot) {
    auto* relay = engine.CreateObject("DrivingScreen")->AddComponent<ButtonClickSound>();
    // Instance is static, so it is cleared here to be certain that the first press finds no
    // service.
    SoundAndMusicController::Instance = nullptr;
    Log::TakeRecorded();
    relay->PlayButtonClickSound();
    bool said = false;
    // The log may hold other lines as well, so the loop looks for one error with the exact text
    // and ignores the rest.
    for (const Log::Line& line : Log::TakeRecorded()) {
        said = said || (line.level == Log::Level::Error &&
                        line.text ==
                            "ButtonClickSound: no SoundAndMusicController is registered; "
                            "PlayButtonClickSound skipped");
    }
    EXPECT_TRUE(said);
    AddSoundService();
    relay->PlayButtonClickSound();
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(DrivingTest, SwitchWithoutTheSoundServiceStillSwitches) {
    SoundAndMusicController::Instance = nullptr;
    auto* switcher = engine.CreateObject("CarControls")->AddComponent<CarControls>();
    // Nothing is stored, so this frame starts the switcher in mode 1, and the single press below
    // takes it to the steering wheel.
    Frame();
    switcher->ChangeControls();
    EXPECT_TRUE(VehicleSettings::Global().useSteeringWheel);
}

}  // namespace
}  // namespace lockhaul::testing
