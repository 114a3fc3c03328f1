/*
 * Checks, on objects built by hand rather than a loaded scene, what the two answers of the exit
 * dialog and a plain close button do to visibility, game speed and the quit request. The quit
 * request is reached through static calls on Application, so the fixture resets it before and
 * after a test; otherwise a Yes in one test would still show in the next.
 */
#include <gtest/gtest.h>

#include "menus/close_dialgoue_only.hpp"
#include "menus/main_menu_exit_dialog_handler.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

class MainMenuExitDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Application::ResetQuit();
        menu = engine.CreateObject("Canvas");
        dialog = engine.CreateObject("ExitDialog", &menu->transform());
        handler = dialog->AddComponent<MainMenuExitDialogHandler>();
    }
    void TearDown() override {
        Application::ResetQuit();
        Log::SetEcho(true);
    }
    Engine engine;
    GameObject* menu = nullptr;
    GameObject* dialog = nullptr;
    MainMenuExitDialogHandler* handler = nullptr;
};

TEST_F(MainMenuExitDialogTest, NoHidesOnlyTheDialogAndEndsSlowTime) {
    // Starting from a slowed clock makes the 1.0 expected below proof that the handler set it,
    // since it cannot be a leftover default.
    engine.SetTimeScale(0.001f);
    handler->ExitGameplayNoPressed();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    EXPECT_FALSE(Application::quitRequested());
}

TEST_F(MainMenuExitDialogTest, YesQuitsWithNormalTime) {
    engine.SetTimeScale(0.001f);
    handler->ExitGameplayYesPressed();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
}

TEST_F(MainMenuExitDialogTest, CloseButtonHidesTheObjectCarryingIt) {
    GameObject* settings = engine.CreateObject("Settings", &menu->transform());
    // The child shows how far hiding reaches: activeSelf reads an object's own flag, so it stays
    // true under a hidden parent.
    GameObject* close = engine.CreateObject("Close", &settings->transform());
    settings->AddComponent<CloseDialgoueOnly>()->ClosethisDialogue();
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_TRUE(close->activeSelf()) << "only the carrier's own flag changes";
    EXPECT_TRUE(menu->activeSelf());
}

}  // namespace
}  // namespace lockhaul
