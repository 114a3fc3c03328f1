/*
 * Loads the shipped main menu scene and checks that its data fits the code: button bindings name
 * real components and operations, the menu handler's references are filled in, and the yard, its
 * truck and the story camera are staged as the scripts need. Bindings are held as names and
 * resolved through the Registry, so a misspelt one would not stop the build and has to be caught
 * here. The rate prompt is also exercised live, by running frames and pressing a button on a copy
 * of it. Preferences are opened in memory before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "driving/cam_movement.hpp"
#include "driving/tyre_spin.hpp"
#include "menus/fade_out.hpp"
#include "menus/main_menu_buttons_handler.hpp"
#include "menus/main_menu_rate_us_handler.hpp"
#include "menus/vehicle_showcase.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {
namespace {

// Every button below `object`, with its path.
void CollectButtons(GameObject& object, std::vector<Button*>& out) {
    for (Button* button : object.GetComponents<Button>()) {
        out.push_back(button);
    }
    for (Transform* child : object.transform().children()) {
        CollectButtons(child->gameObject(), out);
    }
}

// Problems with the button's bindings: a target without the component, an unknown operation,
// or an argument the operation does not take.
std::vector<std::string> BindingProblems(const Button& button) {
    std::vector<std::string> problems;
    const std::string where = button.gameObject().Path();
    for (const EventBinding& binding : button.onClick.bindings) {
        // `op` ends up null both for an unregistered component type and for an unknown operation,
        // so the lookup is safe to make before any check.
        const TypeInfo* type = Registry::Find(binding.component);
        const OperationInfo* op = type ? type->FindOperation(binding.operation) : nullptr;
        // The conditions form one chain, so a binding reports its first problem and no more: a
        // missing component hides a wrong operation name until it is mended.
        if (!binding.target || !binding.target->GetComponentByTypeName(binding.component)) {
            problems.push_back(where + ": no " + binding.component + " on the target");
        } else if (!op) {
            problems.push_back(where + ": no operation " + binding.operation);
        } else if ((op->argument != ArgKind::None) != binding.hasArgument) {
            // Compares whether an argument is wanted with whether one is given. An operation that
            // takes an int, bound without an argument, gives true != false and is reported. The
            // type of the argument is not compared.
            problems.push_back(where + ": argument does not fit " + binding.operation);
        }
    }
    return problems;
}

class MainMenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
    }
    void TearDown() override { Log::SetEcho(true); }
    Engine engine;
};

TEST_F(MainMenuSceneTest, EveryButtonIsBoundToAnOperationThatExists) {
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    std::vector<Button*> buttons;
    // The collector appends, so the buttons of all the roots end up in one list.
    for (GameObject* root : engine.Roots()) {
        CollectButtons(*root, buttons);
    }
    std::set<std::string> unbound;
    for (Button* button : buttons) {
        for (const std::string& problem : BindingProblems(*button)) {
            ADD_FAILURE() << problem;
        }
        if (button->onClick.bindings.empty()) {
            unbound.insert(button->gameObject().Path());
        }
    }
    // The control-mode chooser's buttons wait for its controller; nothing else may be unbound.
    const bool hasSetter = Registry::Find("MainmenuCarControlsSetter") != nullptr;
    // Once the setter type is registered the allowed set is empty, so from then on these three
    // buttons must be bound like the rest.
    const std::set<std::string> allowed =
        hasSetter ? std::set<std::string>{}
                  : std::set<std::string>{"Canvas/CarControlsDialogue/Panel/Buttons",
                                          "Canvas/CarControlsDialogue/Panel/SteeringWheel",
                                          "Canvas/CarControlsDialogue/Panel/Tilt"};
    for (const std::string& path : unbound) {
        EXPECT_TRUE(allowed.count(path)) << path << " does nothing";
    }
    // Guards the loops above: if the walk found few or no buttons, they would have nothing to
    // complain about.
    EXPECT_GE(buttons.size(), 20u);
}

TEST_F(MainMenuSceneTest, MenuHandlerReachesEveryDialogAndOnlyTheMenuIsShownAtFirst) {
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    auto* menu = engine.FindObjectOfType<MainMenuButtonsHandler>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->SettingsDialog);
    EXPECT_TRUE(menu->SoundSettingsDialogue);
    EXPECT_TRUE(menu->CarControlsDialogue);
    EXPECT_TRUE(menu->GraphicsSettingDialogue);
    ASSERT_TRUE(menu->ExitDialog);
    EXPECT_FALSE(menu->ExitDialog->activeSelf());
    EXPECT_FALSE(menu->SettingsDialog->activeSelf());
    // The lookup goes by type name, so these handlers can be checked without including their
    // headers.
    EXPECT_NE(menu->ExitDialog->GetComponentByTypeName("MainMenuExitDialogHandler"), nullptr);
    EXPECT_NE(menu->SoundSettingsDialogue->GetComponentByTypeName("SettingsController"), nullptr);
    EXPECT_NE(menu->GraphicsSettingDialogue->GetComponentByTypeName("MainmenuSettingsHandler"),
              nullptr);
    for (const char* path : {"Canvas/MainPanel/StartButton", "Canvas/MainPanel/SettingsButton",
                             "Canvas/MainPanel/RateUsButton", "Canvas/MainPanel/MoreGamesButton",
                             "Canvas/MainPanel/PrivacyButton", "Canvas/MainPanel/ExitButton"}) {
        GameObject* button = engine.FindByPath(path);
        ASSERT_NE(button, nullptr) << path;
        // activeInHierarchy also demands that the Canvas and MainPanel above the button are
        // active, which activeSelf would not show.
        EXPECT_TRUE(button->activeInHierarchy()) << path;
    }
    auto* rate = engine.FindObjectOfType<MainMenuRateUsHandler>();
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->RateUsPrefeb);
}

TEST_F(MainMenuSceneTest, RatePromptTemplateCarriesItsAnswersOnItsRoot) {
    std::string error;
    auto prompt = Assets::Load<Prefab>("rate_prompt", error);
    ASSERT_TRUE(prompt) << error;
    // The template is instantiated without the menu scene, so what is found below belongs to the
    // template itself.
    GameObject* copy = engine.Instantiate(*prompt);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetComponentByTypeName("RateUsButtonsHandler"), nullptr);
    std::vector<Button*> buttons;
    CollectButtons(*copy, buttons);
    ASSERT_EQ(buttons.size(), 2u);
    std::set<std::string> operations;
    for (Button* button : buttons) {
        EXPECT_TRUE(BindingProblems(*button).empty());
        ASSERT_EQ(button->onClick.bindings.size(), 1u);
        operations.insert(button->onClick.bindings[0].operation);
    }
    // With two buttons of one binding each, two different names in the set mean that the buttons
    // do not share an operation.
    EXPECT_EQ(operations, (std::set<std::string>{"RateUsNoPressed", "RateUsYesPressed"}));
}

TEST_F(MainMenuSceneTest, ThirdStartPromptIsAnsweredThroughItsOwnButtons) {
    // Two starts are already counted, which makes the load below the third.
    Prefs::SetInt(MainMenuRateUsHandler::kCountKey, 2);
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    engine.Frame(1.0 / 60);
    auto* rate = engine.FindObjectOfType<MainMenuRateUsHandler>();
    ASSERT_NE(rate, nullptr);
    // The intro is up on every start; the prompt waits for it.
    EXPECT_FALSE(rate->Rateusdialogue);
    // Together with the empty reference above, this tells a prompt that is due but held back from
    // one that was never going to come.
    EXPECT_TRUE(rate->waiting());
    engine.FindByPath("IntroText")->SetActive(false);
    engine.Frame(1.0 / 60);
    // Held as a Ref and not a raw pointer because the end of the test asks whether the object
    // still exists; a Ref turns false once its object is destroyed.
    Ref<GameObject> first = rate->Rateusdialogue;
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.001f);

    // A second copy answers for itself only: its bindings point into its own objects.
    rate->showRateUsDialog();
    // The handler's field now points at the newer copy. The first is still alive and is reached
    // through `first` alone.
    Ref<GameObject> second = rate->Rateusdialogue;
    ASSERT_TRUE(second);
    ASSERT_NE(first.Get(), second.Get());
    Transform* panel = second->transform().Find("Panel");
    ASSERT_NE(panel, nullptr);
    Transform* no = panel->Find("No");
    ASSERT_NE(no, nullptr);
    ASSERT_NE(no->gameObject().GetComponent<Button>(), nullptr);
    // Pressing the real button sends the answer through the copied bindings. Had they kept
    // pointing at the template or at the first copy, the wrong prompt would close.
    no->gameObject().GetComponent<Button>()->Press();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1.0f);
    // The time scale is back as soon as the button is pressed, but the removal of the prompt is
    // looked for after a further frame.
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
}

TEST_F(MainMenuSceneTest, TheMenuStandsInTheYardWithTheFirstTruckOnATurntable) {
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    engine.Frame(1.0 / 60);
    Camera* view = Camera::main();
    ASSERT_NE(view, nullptr) << "the menu is drawn over a 3D view";
    EXPECT_EQ(view->gameObject().Path(), "Yard/YardCamera");
    GameObject* turntable = engine.FindByPath("Yard/Turntable");
    ASSERT_NE(turntable, nullptr);
    auto* showcase = turntable->GetComponentInChildren<VehicleShowcase>();
    ASSERT_NE(showcase, nullptr);
    ASSERT_TRUE(showcase->vehicle && showcase->model());
    EXPECT_EQ(showcase->vehicle->assetName(), "truck") << "the player's first truck";
    for (MeshRenderer* part : showcase->model()->GetComponentsInChildren<MeshRenderer>()) {
        // A part on a layer the camera skips would be loaded and yet missing from the picture.
        EXPECT_TRUE(view->SeesLayer(part->layer)) << part->gameObject().Path();
    }
    // The turntable turns, carrying the truck round.
    const Vec3 before = showcase->model()->transform().forward();
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60);
    }
    // Both vectors are of unit length, so their dot product is the cosine of the angle between
    // them. A value under 0.999 means the truck has turned by more than about 2.6 degrees during
    // the 60 frames.
    const Vec3 after = showcase->model()->transform().forward();
    EXPECT_LT(glm::dot(before, after), 0.999f) << "the truck turns on its turntable";
    // Once the intro (a screen of its own) is closed, no backdrop covers the yard.
    engine.FindByPath("IntroText")->SetActive(false);
    UiSystem::Current().Refresh();
    for (const UiElement& element : UiSystem::Current().elements()) {
        // Only images that are nearly opaque count, and an object that carries a Canvas itself is
        // passed over as a screen of its own.
        if (element.image && element.image->color.a > 0.9f &&
            !element.object->GetComponent<Canvas>()) {
            // Both sides must reach the screen's size to count as a backdrop, so a bar across the
            // full width alone is allowed.
            EXPECT_FALSE(element.rect.width >= Screen::width() &&
                         element.rect.height >= Screen::height())
                << element.object->Path() << " covers the yard";
        }
    }
}

TEST_F(MainMenuSceneTest, TheStorysCameraSequenceIsStagedInTheYard) {
    ASSERT_TRUE(engine.LoadScene("MainMenu"));
    engine.Frame(1.0 / 60);
    GameObject* storyCamera = engine.FindByPath("StoryCamera");
    ASSERT_NE(storyCamera, nullptr);
    EXPECT_FALSE(storyCamera->activeSelf()) << "it waits for the intro's Continue";
    auto* sequence = storyCamera->GetComponent<CamMovement>();
    ASSERT_NE(sequence, nullptr);
    ASSERT_NE(storyCamera->GetComponent<Camera>(), nullptr);
    ASSERT_GE(sequence->CamPosition.size(), 3u);
    // The flags are matched to the stations by index, so there must be at least one flag per
    // station; extra flags do no harm to this check.
    ASSERT_GE(sequence->animatedCam.size(), sequence->CamPosition.size());
    EXPECT_TRUE(sequence->animatedCam.front()) << "it flies in first";
    // The first flag was just found to be true, so a false found here must come later in the list.
    EXPECT_NE(std::find(sequence->animatedCam.begin(), sequence->animatedCam.end(), false),
              sequence->animatedCam.end())
        << "then holds shots behind black-outs";
    for (const Ref<Transform>& station : sequence->CamPosition) {
        EXPECT_TRUE(station);
    }
    ASSERT_TRUE(sequence->BlackOut);
    EXPECT_NE(sequence->BlackOut->GetComponent<FadeOut>(), nullptr) << "each black-out fades";
    // Compares object identity, so a reference to another object of the same name would fail.
    EXPECT_EQ(sequence->ConversationObj.Get(), engine.FindByPath("StoryDialog"));
    // The yard truck's wheels turn in the shots.
    auto* showcase = engine.FindByPath("Yard/Turntable")->GetComponentInChildren<VehicleShowcase>();
    ASSERT_TRUE(showcase && showcase->model());
    EXPECT_NE(showcase->model()->GetComponentInChildren<TyreSpin>(), nullptr);
}

}  // namespace
}  // namespace lockhaul
