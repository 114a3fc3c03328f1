// The main menu's dialogs, settings and buttons played through the real game, headless, on one
// installation per test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flows/flow_scripts.hpp"
#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

using testing::AnswersPerCommand;
using testing::GameRun;
using testing::kAtTheMainMenu;
using testing::ScriptOf;

using MainMenuFlowTest = testing::GameRunTest;

// Four runs on one store, so their order matters: the counter reads 1, then 2, the third start
// brings the prompt and sets it back to 0, and the fourth reads 1 again.
TEST_F(MainMenuFlowTest, RatePromptComesOnTheThirdStartOfTheMainMenu) {
    // Ends with an unanswered pref get, to which each run adds the count it expects. The "no
    // object" error means that the prompt was not created at all, which is stricter than finding
    // it hidden.
    const std::string noPrompt = std::string(kAtTheMainMenu) +
                                 "active RatePrompt\nexpect error no object RatePrompt\n"
                                 "timescale\nexpect ok 1\n"
                                 "pref get MainmenuRateusCount\n";
    GameRun first = Run(noPrompt + "expect ok int 1\n");
    EXPECT_EQ(first.exitCode, 0) << first.Transcript() << Stderr();
    GameRun second = Run(noPrompt + "expect ok int 2\n");
    EXPECT_EQ(second.exitCode, 0) << second.Transcript() << Stderr();

    // One modal at a time: the prompt waits for the intro and the story it leads to.
    GameRun third = Run(std::string(kAtTheMainMenu) +
                        "active RatePrompt\nexpect error no object RatePrompt\n"
                        "click IntroText/Continue\nexpect ok\nframes 2\n"
                        "active RatePrompt\nexpect error no object RatePrompt\n"
                        "click StoryDialog/Panel/Close\nexpect ok\nframes 2\n"
                        "active RatePrompt\nexpect ok true\n"
                        "timescale\nexpect ok 0.00100000005\n"
                        "pref get MainmenuRateusCount\nexpect ok int 0\n"
                        "urls\n"
                        "click RatePrompt/Panel/Yes\nexpect ok\n"
                        "timescale\nexpect ok 1\n"
                        "urls\n"
                        "frames 2\n"
                        "active RatePrompt\nexpect ok true\n"
                        "click RatePrompt/Panel/No\nexpect ok\n"
                        "frames 2\n"
                        "active RatePrompt\nexpect error no object RatePrompt\n");
    // While the prompt is up the time scale is 0.001, printed with the digits of the nearest
    // float. Yes sets it back to 1 but leaves the prompt standing two frames later; No is what
    // removes it.
    EXPECT_EQ(third.exitCode, 0) << third.Transcript() << Stderr();
    EXPECT_TRUE(
        third.Has("https://play.google.com/store/apps/details?id=com.lockhaulgames.lockhaul"))
        << third.Transcript();

    // The third start left 0 in the store, so this one counts from there and shows nothing.
    GameRun fourth = Run(noPrompt + "expect ok int 1\n");
    EXPECT_EQ(fourth.exitCode, 0) << fourth.Transcript() << Stderr();
}

TEST_F(MainMenuFlowTest, BackKeyOpensTheExitDialogSilentlyAndNoClosesIt) {
    // Kept as a list because the answers are matched to commands by position. Adding or removing a
    // command shifts the indices 11, 12 and 17 used below. The ads and audio commands before the
    // back key take away what the start of the menu reported, so the later ones show only what the
    // key caused.
    const std::vector<std::string> commands = {
        "wait-scene MainMenu 10",
        "expect ok",
        "frames 2",
        "active Canvas/ExitDialog",
        "expect ok false",
        "ads",
        "audio",
        "key back",
        "frames 2",
        "active Canvas/ExitDialog",
        "expect ok true",
        "ads",
        "audio",  // 11, 12: no ad and no click for the back key
        "click Canvas/ExitDialog/Panel/No",
        "expect ok",
        "active Canvas/ExitDialog",
        "expect ok false",
        "audio",  // 17: the answer clicks
        "timescale",
        "expect ok 1",
        "scene",
        "expect ok MainMenu"};
    GameRun run = Run(ScriptOf(commands));
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
    const auto answers = AnswersPerCommand(commands, run.answers);
    // Fatal, because the fixed indices below would otherwise read past the end.
    ASSERT_EQ(answers.size(), commands.size());
    EXPECT_EQ(answers[11], std::vector<std::string>{}) << "no ad for the back key";
    EXPECT_EQ(answers[12], std::vector<std::string>{}) << "no click for the back key";
    ASSERT_EQ(answers[17].size(), 1u);
    // rfind with position 0 can only match at the start of the line, so this asks for a one-shot
    // sound and would not accept a music line.
    EXPECT_EQ(answers[17][0].rfind("oneshot ", 0), 0u) << answers[17][0];
    // Answering No keeps the game running, so no exit line may appear.
    EXPECT_FALSE(run.Has("exit"));
}

TEST_F(MainMenuFlowTest, ExitButtonClicksAndOffersAnInterstitialEachTime) {
    // The counterpart of the back key: the same dialog, but opened by its button it both clicks
    // and asks for an ad. The ads command at 9 takes away the first request, so the one found at
    // 16 must come from the second press.
    const std::vector<std::string> commands = {"wait-scene MainMenu 10",
                                               "expect ok",
                                               "frames 2",
                                               "ads",
                                               "audio",
                                               "click Canvas/MainPanel/ExitButton",
                                               "expect ok",
                                               "active Canvas/ExitDialog",
                                               "expect ok true",
                                               "ads",
                                               "audio",  // 9, 10
                                               "click Canvas/ExitDialog/Panel/No",
                                               "expect ok",
                                               "audio",
                                               "click Canvas/MainPanel/ExitButton",
                                               "expect ok",
                                               "ads"};  // 16
    GameRun run = Run(ScriptOf(commands));
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
    const auto answers = AnswersPerCommand(commands, run.answers);
    ASSERT_EQ(answers.size(), commands.size());
    // Looking only for the word accepts a load as well as a show, since either one is an offer.
    for (size_t index : {9u, 16u}) {
        ASSERT_EQ(answers[index].size(), 1u) << run.Transcript();
        EXPECT_NE(answers[index][0].find("interstitial"), std::string::npos) << answers[index][0];
    }
    ASSERT_EQ(answers[10].size(), 1u);
    EXPECT_EQ(answers[10][0].rfind("oneshot ", 0), 0u) << answers[10][0];
}

TEST_F(MainMenuFlowTest, StartButtonLeadsToLevelSelectionThroughTheLoader) {
    // The loader still names its target after the scene is up, which shows that the button went
    // through the loader and did not switch scenes by itself.
    GameRun run = Run(std::string(kAtTheMainMenu) +
                      "click Canvas/MainPanel/StartButton\nexpect ok\n"
                      "wait-scene LevelSelection 10\nexpect ok\n"
                      "get LoadingManager.SceneToLoad\nexpect ok \"LevelSelection\"\n");
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
}

TEST_F(MainMenuFlowTest, SettingsPanelsToggleMusicAndPickQuality) {
    // The first quality command has no expect and serves only the transcript. Opening the graphics
    // chooser on a new installation applies and stores level 1 within a frame, and High moves it
    // to 3. The sound buttons name the present state, so clicking MusicOn switches the music off,
    // stores 0 and brings up MusicOff in its place.
    GameRun run = Run(std::string(kAtTheMainMenu) +
                      "quality\n"
                      "click Canvas/MainPanel/SettingsButton\nexpect ok\n"
                      "click Canvas/SettingsDialog/Panel/GraphicsButton\nexpect ok\n"
                      "frames 1\n"
                      "quality\nexpect ok 1\n"
                      "pref get QualitySetting\nexpect ok int 1\n"
                      "click Canvas/GraphicsSettingDialogue/Panel/High\nexpect ok\n"
                      "quality\nexpect ok 3\n"
                      "click Canvas/GraphicsSettingDialogue/Panel/Close\nexpect ok\n"
                      "active Canvas/GraphicsSettingDialogue\nexpect ok false\n"
                      "click Canvas/SettingsDialog/Panel/SoundButton\nexpect ok\n"
                      "frames 1\n"
                      "active Canvas/SoundSettingsDialogue/Panel/MusicOn\nexpect ok true\n"
                      "active Canvas/SoundSettingsDialogue/Panel/MusicOff\nexpect ok false\n"
                      "click Canvas/SoundSettingsDialogue/Panel/MusicOn\nexpect ok\n"
                      "pref get Music\nexpect ok int 0\n"
                      "active Canvas/SoundSettingsDialogue/Panel/MusicOff\nexpect ok true\n"
                      "click Canvas/SoundSettingsDialogue/Panel/SoundOn\nexpect ok\n"
                      "pref get Sound\nexpect ok int 0\n"
                      "active Canvas/SoundSettingsDialogue/Panel/SoundOff\nexpect ok true\n");
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
    // The next run starts at the stored level, before the chooser is ever opened, and the
    // chooser applies it again.
    GameRun next = Run("frames 1\nquality\nexpect ok 3\n" + std::string(kAtTheMainMenu) +
                       "quality\nexpect ok 3\n"
                       "click Canvas/MainPanel/SettingsButton\nexpect ok\n"
                       "click Canvas/SettingsDialog/Panel/GraphicsButton\nexpect ok\n"
                       "frames 1\n"
                       "quality\nexpect ok 3\n");
    // Level 3 is expected three times, at the start, in the menu and after the chooser opens, so
    // none of these steps may fall back to the 1 that a new installation gets.
    EXPECT_EQ(next.exitCode, 0) << next.Transcript() << Stderr();
}

// An edited store may hold any number; the game starts at the lowest level and keeps the number.
TEST_F(MainMenuFlowTest, AStoredQualityOutOfRangeStartsAtTheLowestLevel) {
    // A separate run, because the stored level is applied when the game starts. It is fatal since
    // the second run proves nothing unless the 7 was really stored.
    ASSERT_EQ(Run("pref set QualitySetting int 7\n").exitCode, 0);
    GameRun run = Run("frames 1\nquality\nexpect ok 1\npref get QualitySetting\nexpect ok int 7\n");
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
}

TEST_F(MainMenuFlowTest, ControlModeChooserStoresThePickedMode) {
    // Each pick is stored at the click, before Close: 3 for tilt, then 2 for the steering wheel.
    // The dialog stays open between the two, so a player can change their mind.
    GameRun run = Run(std::string(kAtTheMainMenu) +
                      "click Canvas/MainPanel/SettingsButton\nexpect ok\n"
                      "click Canvas/SettingsDialog/Panel/ControlsButton\nexpect ok\n"
                      "active Canvas/CarControlsDialogue\nexpect ok true\n"
                      "click Canvas/CarControlsDialogue/Panel/Tilt\nexpect ok\n"
                      "pref get CarControls\nexpect ok int 3\n"
                      "click Canvas/CarControlsDialogue/Panel/SteeringWheel\nexpect ok\n"
                      "pref get CarControls\nexpect ok int 2\n"
                      "click Canvas/CarControlsDialogue/Panel/Close\nexpect ok\n"
                      "active Canvas/CarControlsDialogue\nexpect ok false\n");
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
}

TEST_F(MainMenuFlowTest, ExitButtonOpensTheDialogAndYesQuits) {
    // Yes is followed by a scene command that must go unanswered. It carries no expect, as the
    // game has ended by then.
    GameRun run = Run(std::string(kAtTheMainMenu) +
                      "click Canvas/MainPanel/ExitButton\nexpect ok\n"
                      "active Canvas/ExitDialog\nexpect ok true\n"
                      "click Canvas/ExitDialog/Panel/Yes\n"
                      "scene\n");
    EXPECT_EQ(run.exitCode, 0) << run.Transcript() << Stderr();
    // back() on an empty list is undefined, so the test stops here if the run gave no answers.
    ASSERT_FALSE(run.answers.empty());
    // The exit line must be the very last one, which also shows that the trailing scene command
    // was not carried out.
    EXPECT_EQ(run.answers.back(), "exit") << run.Transcript();
    EXPECT_EQ(run.answers[run.answers.size() - 2], "ok") << "the Yes click is answered first";
}

}  // namespace
}  // namespace lockhaul
