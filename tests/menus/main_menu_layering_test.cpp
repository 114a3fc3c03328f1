/*
 * Loads the real main menu and asks the UI system which object a tap at a given point would press,
 * to prove that dialogs lie above whatever else is on screen. A test opens a dialog, lets its
 * panel settle, then compares the press target with the button drawn there. The checks run both
 * ways: a dialog's own buttons must be reachable, and a shop button beside an open dialog must not
 * be. Preferences live in memory and are filled before the scene loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/main_menu_buttons_handler.hpp"
#include "menus/main_menu_rate_us_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {
namespace {

// Walks the tree depth first, a parent's buttons before those of its children, and appends to
// `out` without clearing it. It does not look at the active state, so callers must skip hidden
// buttons themselves.
void CollectButtons(GameObject& object, std::vector<Button*>& out) {
    for (Button* button : object.GetComponents<Button>()) {
        out.push_back(button);
    }
    for (Transform* child : object.transform().children()) {
        CollectButtons(child->gameObject(), out);
    }
}

// Whether a player's tap on the middle of every button of `dialog` reaches that button.
void ExpectEveryButtonTappable(GameObject& dialog, const std::string& situation) {
    UiSystem& ui = UiSystem::Current();
    ui.Refresh();
    std::vector<Button*> buttons;
    CollectButtons(dialog, buttons);
    // An empty list would let the loop below pass without checking anything. A failed ASSERT in
    // this helper leaves the helper alone; the calling test carries on.
    ASSERT_FALSE(buttons.empty()) << dialog.Path();
    for (Button* button : buttons) {
        if (!button->gameObject().activeInHierarchy()) {
            continue;
        }
        // Finds the laid-out element that belongs to this button. The search does not stop at a
        // match, so if an object had several elements the last one would be used.
        const UiElement* element = nullptr;
        for (const UiElement& candidate : ui.elements()) {
            if (candidate.object == &button->gameObject()) {
                element = &candidate;
            }
        }
        ASSERT_NE(element, nullptr) << button->gameObject().Path();
        GameObject* hit = ui.PressTargetAt(element->rect.center());
        EXPECT_EQ(hit, &button->gameObject())
            << situation << ": a tap on " << button->gameObject().Path() << " lands on "
            << (hit ? hit->Path() : std::string("nothing"));
    }
}

class MainMenuLayeringTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
    }
    void TearDown() override { Log::SetEcho(true); }

    // Looks the handler up anew on each call and hands back a reference, so the MainMenu scene
    // must be loaded first.
    MainMenuButtonsHandler& Menu() {
        auto* menu = engine.FindObjectOfType<MainMenuButtonsHandler>();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // Long enough for a sliding panel to come to rest.
    void Settle() {
        // 240 frames of 1/60 s make four seconds of frame time.
        for (int i = 0; i < 240; ++i) {
            engine.Frame(1.0 / 60);
        }
    }

    Engine engine;
};

TEST_F(MainMenuLayeringTest, TheExitDialogAnswersAboveTheIntroAndTheRatePrompt) {
    // The third start brings the rate prompt once the intro, up on every start, is closed.
    Prefs::SetInt(MainMenuRateUsHandler::kCountKey, 2);
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    engine.Frame(1.0 / 60);
    GameObject* intro = engine.FindByPath("IntroText");
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->activeInHierarchy());
    auto* rate = engine.FindObjectOfType<MainMenuRateUsHandler>();
    EXPECT_FALSE(rate->Rateusdialogue) << "one modal at a time: the prompt waits for the intro";
    GameObject* exitDialog = Menu().ExitDialog.Get();
    ASSERT_NE(exitDialog, nullptr);
    exitDialog->SetActive(true);
    Settle();
    ExpectEveryButtonTappable(*exitDialog, "intro up");
    exitDialog->SetActive(false);
    // With the intro hidden, the rate handler needs a frame to notice and put up its prompt, hence
    // the frame before the next assertion.
    intro->SetActive(false);
    engine.Frame(1.0 / 60);
    ASSERT_TRUE(rate->Rateusdialogue);
    exitDialog->SetActive(true);
    Settle();
    ExpectEveryButtonTappable(*exitDialog, "rate prompt up");
}

TEST_F(MainMenuLayeringTest, TheSettingsDialogsAnswerAboveTheShop) {
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    engine.Frame(1.0 / 60);
    // The intro is the first-visit screen; closed, the menu with its shop is what remains.
    engine.FindByPath("IntroText")->SetActive(false);
    MainMenuButtonsHandler& menu = Menu();
    for (GameObject* dialog : {menu.SettingsDialog.Get(), menu.SoundSettingsDialogue.Get(),
                               menu.CarControlsDialogue.Get(), menu.GraphicsSettingDialogue.Get(),
                               menu.ExitDialog.Get()}) {
        ASSERT_NE(dialog, nullptr);
        dialog->SetActive(true);
        Settle();
        ExpectEveryButtonTappable(*dialog, "menu with its shop");
        // The panels are all of a size: check each on its own.
        dialog->SetActive(false);
    }
}

TEST_F(MainMenuLayeringTest, AnOpenDialogKeepsTheShopFromTakingTaps) {
    // Stored before the load, so that whatever reads the balance at start-up sees 5000.
    Prefs::SetInt("TotalCoins", 5000);
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    engine.Frame(1.0 / 60);
    engine.FindByPath("IntroText")->SetActive(false);
    GameObject* buy = engine.FindByPath("ShopPanel/Panel/Truck1/Buy");
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->activeInHierarchy());
    UiSystem& ui = UiSystem::Current();
    ui.Refresh();
    // The point is taken once, with no dialog open, and reused for each dialog below, so all of
    // them are tried at the same spot.
    Vec2 buyCentre;
    for (const UiElement& element : ui.elements()) {
        if (element.object == buy) {
            buyCentre = element.rect.center();
        }
    }
    // This is the control: if the point missed the button from the start, the EXPECT_NE checks
    // below would pass for the wrong reason.
    ASSERT_EQ(ui.PressTargetAt(buyCentre), buy) << "with no dialog open the shop sells";
    MainMenuButtonsHandler& menu = Menu();
    for (GameObject* dialog : {menu.SettingsDialog.Get(), menu.SoundSettingsDialogue.Get(),
                               menu.CarControlsDialogue.Get(), menu.GraphicsSettingDialogue.Get(),
                               menu.ExitDialog.Get()}) {
        ASSERT_NE(dialog, nullptr);
        dialog->SetActive(true);
        Settle();
        ui.Refresh();
        // The tap may land on the dialog or on nothing at all; it just must not reach the buy
        // button.
        EXPECT_NE(ui.PressTargetAt(buyCentre), buy)
            << dialog->Path() << " is open, yet a tap beside it buys a vehicle";
        dialog->SetActive(false);
    }
}

}  // namespace
}  // namespace lockhaul
