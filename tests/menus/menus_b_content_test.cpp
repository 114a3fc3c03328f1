// Checks of the shipped level-selection scene and the shop, profile, story and intro templates:
// that they load, and that their wiring gives the screens the behaviour the controllers expect.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/dialog_opener.hpp"
#include "menus/level_selection_button.hpp"
#include "menus/level_selection_buttons_handler.hpp"
#include "menus/model_viewport.hpp"
#include "menus/profile_setup_script.hpp"
#include "menus/screen_test_fixture.hpp"
#include "menus/starting_animation_controller.hpp"
#include "menus/story_controller.hpp"
#include "menus/vehicle_lock_controller.hpp"
#include "menus/vehicle_showcase.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

// Gives the content tests two helpers on top of the shared screen fixture: one brings a shipped
// template to life in the engine, the other reads what a button is bound to. Tests on a template
// check the returned object first, since a failed load gives null.
class MenuContentTest : public testing::ScreenTest {
protected:
    GameObject* Place(const std::string& name) {
        std::string error;
        std::shared_ptr<Prefab> prefab = Assets::Load<Prefab>(name, error);
        EXPECT_TRUE(prefab) << error;
        if (!prefab) {
            return nullptr;
        }
        // Opens the template's own data to count its top-level objects. Instantiate hands back a
        // single object, so callers rely on everything in the template hanging below that one
        // root.
        const std::unique_ptr<SceneFile> file = prefab->File(error);
        EXPECT_TRUE(file && file->json()["objects"].size() == 1u) << name << " has one root";
        GameObject* root = engine.Instantiate(*prefab);
        EXPECT_TRUE(root) << name;
        return root;
    }
    // The object must carry a Button. The reference points into that button's own event, so it is
    // good for as long as the button and its bindings stay unchanged. If there is no binding,
    // at(0) throws instead of reading past the end.
    static const EventBinding& OnlyBinding(GameObject& object) {
        const Event& click = object.GetComponent<Button>()->onClick;
        EXPECT_EQ(click.bindings.size(), 1u) << object.Path();
        return click.bindings.at(0);
    }
};

TEST_F(MenuContentTest, LevelSelectionHoldsFifteenLevelButtonsInOrder) {
    ASSERT_TRUE(engine.LoadScene("LevelSelection"));
    auto* handler = engine.FindObjectOfType<LevelSelectionButtonsHandler>();
    ASSERT_TRUE(handler);
    ASSERT_TRUE(handler->LevelButtonsParent);
    Transform& container = handler->LevelButtonsParent->transform();
    // Counts all children, so the container may hold nothing besides the level buttons.
    ASSERT_EQ(container.childCount(), 15);
    for (int i = 0; i < 15; ++i) {
        GameObject& level = container.GetChild(i)->gameObject();
        // Adds the level's path to failures below, including those raised inside OnlyBinding.
        SCOPED_TRACE(level.Path());
        ASSERT_TRUE(level.GetComponent<LevelSelectionButton>());
        EXPECT_TRUE(level.GetComponent<LevelSelectionButton>()->LockText);
        const EventBinding& binding = OnlyBinding(level);
        EXPECT_EQ(binding.target.Get(), &handler->gameObject());
        EXPECT_EQ(binding.operation, "LevelDidSelected");
        ASSERT_TRUE(binding.hasArgument);
        // Levels are numbered from zero in child order: the first button passes 0 and the
        // fifteenth 14. Reordering the children without changing their arguments would open the
        // wrong level.
        EXPECT_EQ(std::get<int>(binding.argument), i);
    }
    GameObject* next = engine.FindByPath("Canvas/Next");
    GameObject* back = engine.FindByPath("Canvas/Back");
    ASSERT_TRUE(next && back);
    EXPECT_EQ(OnlyBinding(*next).operation, "NextButtonPressed");
    EXPECT_EQ(OnlyBinding(*back).operation, "BackButtonPressed");
}

TEST_F(MenuContentTest, TheShopHasSixVehiclesInTwoFamiliesWithTheFirstOfEachOpen) {
    GameObject* shop = Place("shop_panel");
    ASSERT_TRUE(shop);
    // The lock icons, prices and models are read after one frame, so that the items have had a
    // chance to start.
    RunFrames(1);
    const std::vector<VehicleLockController*> items =
        shop->GetComponentsInChildren<VehicleLockController>(true);
    ASSERT_GE(items.size(), 6u);
    std::set<std::string> families;
    std::set<std::string> keys;
    std::vector<Camera*> views;
    for (VehicleLockController* item : items) {
        SCOPED_TRACE(item->gameObject().Path());
        families.insert(item->prefix);
        keys.insert(item->UnlockKey());
        ASSERT_TRUE(item->LockIcon && item->ItemPriceText && item->purchaseButton);
        // The item shows its vehicle's real model, seen by a camera of its own.
        Transform* picture = item->transform().Find("Picture");
        ASSERT_TRUE(picture);
        auto* window = picture->gameObject().GetComponent<ModelViewport>();
        ASSERT_TRUE(window && window->camera);
        views.push_back(window->camera.Get());
        // The first item of a family is recognised by its unlock key, not by its place in the
        // list. It must show neither lock nor buy button, while the others must show both.
        const bool first = item->UnlockKey() == VehicleLockController::FirstItemKey(item->prefix);
        EXPECT_EQ(item->LockIcon->activeSelf(), !first);
        EXPECT_EQ(item->purchaseButton->activeSelf(), !first);
        if (!first) {
            EXPECT_GT(item->price, 0);
            // The label is the bare number, with no currency sign or separator: a price of 1500
            // has to read "1500".
            EXPECT_EQ(item->ItemPriceText->text(), std::to_string(item->price));
            const EventBinding& buy = OnlyBinding(*item->purchaseButton);
            EXPECT_EQ(buy.target.Get(), &item->gameObject())
                << "each buy button pays for its own item";
            EXPECT_EQ(buy.operation, "Purchase");
        }
    }
    EXPECT_EQ(families.size(), 2u);
    // A set drops duplicates, so equal sizes mean that no key occurs twice. Two items with one key
    // would be unlocked by a single purchase.
    EXPECT_EQ(keys.size(), items.size()) << "every item has its own unlock key";
    // Each camera draws exactly one of the shop's models, and each model is another vehicle.
    std::vector<VehicleShowcase*> models = shop->GetComponentsInChildren<VehicleShowcase>(true);
    ASSERT_EQ(models.size(), items.size());
    std::set<std::string> vehicles;
    for (Camera* view : views) {
        // Counts the models this camera draws. The layer of a model's first part decides whether
        // the model is seen, and the remaining parts must agree, or the camera would show half a
        // vehicle or stray pieces of another.
        int seen = 0;
        for (VehicleShowcase* model : models) {
            ASSERT_TRUE(model->model()) << model->gameObject().Path();
            const std::vector<MeshRenderer*> parts =
                model->model()->GetComponentsInChildren<MeshRenderer>(true);
            ASSERT_FALSE(parts.empty());
            const bool sees = view->SeesLayer(parts.front()->layer);
            for (MeshRenderer* part : parts) {
                EXPECT_EQ(view->SeesLayer(part->layer), sees) << part->gameObject().Path();
            }
            if (sees) {
                ++seen;
                vehicles.insert(model->vehicle->assetName());
            }
        }
        EXPECT_EQ(seen, 1) << view->gameObject().Path();
    }
    // Names are added when some camera sees the model. As each camera sees one model, as many
    // names as items means that no two windows show the same vehicle.
    EXPECT_EQ(vehicles.size(), items.size());
}

TEST_F(MenuContentTest, TheProfileDialogStartsHiddenWithANameFieldAndFourCharacters) {
    GameObject* dialog = Place("profile_dialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->activeSelf());
    auto* script = dialog->GetComponent<ProfileSetupScript>();
    ASSERT_TRUE(script);
    EXPECT_GE(script->ProfileCharacters.size(), 4u);
    ASSERT_TRUE(script->Username && script->Placeholderusername && script->CharacterImage);
    EXPECT_EQ(script->Username->placeholder.Get(), &script->Placeholderusername->gameObject())
        << "the stored name shows as the field's placeholder";
    // Ending an edit is what stores the name, so the field needs this one binding; a second would
    // run another operation on the same edit.
    ASSERT_EQ(script->Username->onEndEdit.bindings.size(), 1u);
    EXPECT_EQ(script->Username->onEndEdit.bindings[0].operation, "UpdateUsername");
    std::set<int> numbers;
    // The dialog is still hidden here, so the search is passed true to take in inactive objects.
    for (Button* button : dialog->GetComponentsInChildren<Button>(true)) {
        for (const EventBinding& binding : button->onClick.bindings) {
            // Other buttons of the dialog, such as one that closes it, are bound to other
            // operations and are left out of the set.
            if (binding.operation == "CharacterSelected") {
                numbers.insert(std::get<int>(binding.argument));
            }
        }
    }
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));
    // The pictures come from tools/make_menu_sprites.
    for (const std::shared_ptr<Sprite>& picture : script->ProfileCharacters) {
        ASSERT_TRUE(picture);
        // A sprite of one plain colour would pass the size checks, so this asks for an actual
        // picture.
        EXPECT_FALSE(picture->solid()) << picture->assetName();
        EXPECT_EQ(picture->width(), 128);
        EXPECT_EQ(picture->height(), 128);
        std::vector<unsigned char> rgba;
        std::string error;
        EXPECT_TRUE(picture->ReadPixels(rgba, error)) << error;
        // Four bytes for each pixel: 128 x 128 x 4 = 65536.
        EXPECT_EQ(rgba.size(), 128u * 128u * 4u);
    }
    dialog->SetActive(true);
    RunFrames(1);
    // No name or character was stored by this test, so the dialog falls back to a single space and
    // to character 0.
    EXPECT_EQ(script->Placeholderusername->text(), " ");
    EXPECT_EQ(script->CharacterImage->GetComponent<Image>()->overrideSprite,
              script->ProfileCharacters[0]);
}

TEST_F(MenuContentTest, TheStoryDialogTypesTheGreetingWithThePlayersName) {
    // Stored before the dialog is placed, so the greeting can pick the name up whenever the script
    // reads it.
    Prefs::SetString("PlayerName", "Ann");
    GameObject* dialog = Place("story_dialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->activeSelf());
    auto* story = dialog->GetComponent<StoryController>();
    ASSERT_TRUE(story);
    EXPECT_EQ(story->isInstructor.size(), 8u);
    EXPECT_GE(story->PlayerSprites.size(), 4u);
    EXPECT_TRUE(story->InstructorSprite && story->TypingSound && story->avatarImg);
    dialog->SetActive(true);
    // The greeting is 24 characters long, so 120 frames allow five frames for each. Slower typing
    // would fail the text check below and needs more frames here.
    RunFrames(120);
    EXPECT_EQ(story->DialogText->text(), "Hello Ann! How are You ?");
    EXPECT_TRUE(story->NextButton->activeSelf());
}

TEST_F(MenuContentTest, TheIntroTypesItsPagesAndLeadsIntoTheStory) {
    // The story dialog is placed as well because Continue has to find it in the scene to open it.
    GameObject* story = Place("story_dialog");
    GameObject* intro = Place("intro_text");
    ASSERT_TRUE(story && intro);
    auto* controller = intro->GetComponent<StartingAnimationController>();
    ASSERT_TRUE(controller);
    EXPECT_GE(controller->Texts.size(), 2u);
    RunFrames(1);
    EXPECT_FALSE(controller->SkipButton->activeSelf()) << "no skip before the story was finished";
    // After a single frame one character of the first page is out, which shows that the text is
    // typed and not set whole.
    EXPECT_EQ(controller->StoryText->text(), controller->Texts[0].substr(0, 1));
    GameObject* next = engine.FindByPath("IntroText/Continue");
    ASSERT_TRUE(next);
    // Continue is pressed while the first page is still being typed, so leaving the intro must not
    // depend on the typing being done.
    next->GetComponent<Button>()->Press();
    EXPECT_FALSE(intro->activeSelf());
    EXPECT_TRUE(story->activeSelf());
}

TEST_F(MenuContentTest, AnOpenerWithoutItsDialogSaysSo) {
    auto* opener = engine.CreateObject("Opener")->AddComponent<DialogOpener>();
    opener->dialogName = "Nowhere";
    opener->OpenDialog();
    // Comparing the whole list also proves that the missing dialog is reported once and that
    // nothing else went wrong.
    EXPECT_EQ(TakeErrors(),
              std::vector<std::string>{"DialogOpener: no dialog 'Nowhere' in the scene"});
}

}  // namespace
}  // namespace lockhaul
