/*
 * Loads a whole menu from a scene file and checks that fields, object references and event
 * bindings arrive in the widgets. The probe component is registered like any other, so the file
 * can name it as a binding target, and its static lists collect what the bindings call. Each test
 * starts from the loaded menu and then reads the widgets, taps them, or tries to load a damaged
 * scene over it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/registry.hpp"
#include "support/temp_assets.hpp"
#include "ui_test_fixture.hpp"

namespace lockhaul {

// Records what the widgets' scene bindings call.
class UiTestProbe : public Component {
public:
    // Static because the loader creates the probe and the tests hold no pointer to it. The values
    // outlive a scene, so SetUp has to reset them.
    static inline int clicks = 0;
    static inline std::vector<bool> toggles;
    static inline std::vector<std::string> names;
    void Clicked() { ++clicks; }
    void Toggled(bool on) { toggles.push_back(on); }
    void Named(std::string text) { names.push_back(text); }
};

// Ties the names used in the scene's bindings to methods. The parameter has to fit the event: none
// for a click, a bool for a toggle, a string for an input field.
LOCKHAUL_COMPONENT(UiTestProbe, operation("Clicked", &UiTestProbe::Clicked),
                   operation("Toggled", &UiTestProbe::Toggled),
                   operation("Named", &UiTestProbe::Named));

namespace {

// Some values are out of range on purpose: fillAmount 3 must clamp to 1, and "Player" exceeds its
// limit of 4. References such as Canvas/Music/Check name children that appear later in the text,
// so they can be resolved only once those objects exist.
constexpr const char* kMenu = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas", "sortOrder": 2 } ], "children": [
    { "name": "Probe", "components": [ { "type": "UiTestProbe" } ] },
    { "name": "Play", "components": [
        { "type": "RectTransform", "sizeDelta": [300, 100] },
        { "type": "Image", "color": "#336699", "fillAmount": 3, "fillMethod": 1 },
        { "type": "Button", "onClick": [
            { "target": "Canvas/Probe", "component": "UiTestProbe", "operation": "Clicked" } ] } ],
      "children": [
        { "name": "Caption", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "type": "Text", "text": "PLAY", "fontSize": 40, "alignment": 4, "bold": true } ] } ] },
    { "name": "Music", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, -300] },
        { "type": "Image", "sprite": "#00ff00" },
        { "type": "Toggle", "isOn": true, "graphic": "Canvas/Music/Check", "onValueChanged": [
            { "target": "Canvas/Probe", "component": "UiTestProbe", "operation": "Toggled" } ] } ],
      "children": [ { "name": "Check", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] },
    { "name": "Name", "components": [
        { "type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [400, 80] },
        { "type": "Image" },
        { "type": "InputField", "characterLimit": 4, "text": "Player",
          "textComponent": "Canvas/Name/Label", "placeholder": "Canvas/Name/Hint", "onEndEdit": [
            { "target": "Canvas/Probe", "component": "UiTestProbe", "operation": "Named" } ] } ],
      "children": [
        { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
        { "name": "Hint", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "Your name" } ] } ] }
  ] }
] })";

class UiSceneFileTest : public testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UiTestProbe::clicks = 0;
        UiTestProbe::toggles.clear();
        UiTestProbe::names.clear();
        assets.Write("scenes/Menu.json", kMenu);
        // The scene name maps to scenes/Menu.json, which must be written first. A fatal failure
        // here makes gtest skip the test body.
        ASSERT_TRUE(engine.LoadScene("Menu"));
    }
    // Gives null when the path leads nowhere, so a test can assert on the result before using it.
    template <class T>
    T* Get(const char* path) {
        GameObject* object = engine.FindByPath(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    testing::TempAssets assets;
};

TEST_F(UiSceneFileTest, WidgetFieldsLoadByTheirNames) {
    ASSERT_NE(Get<Image>("Canvas/Play"), nullptr);
    EXPECT_EQ(Get<Image>("Canvas/Play")->fillAmount(), 1);
    EXPECT_EQ(Get<Image>("Canvas/Play")->method(), FillMethod::Horizontal);
    // The colour has no alpha digits and gets 1; the blue part 99 hex is 153/255 = 0.6.
    EXPECT_EQ(Get<Image>("Canvas/Play")->color, (Color{0x33 / 255.0f, 0x66 / 255.0f, 0.6f, 1}));
    EXPECT_EQ(Get<Image>("Canvas/Music")->activeSprite()->color(), (Color{0, 1, 0, 1}));
    const Text* caption = Get<Text>("Canvas/Play/Caption");
    EXPECT_EQ(caption->text(), "PLAY");
    EXPECT_EQ(caption->anchor(), TextAnchor::MiddleCenter);
    EXPECT_TRUE(caption->bold);
    // The caption is stretched over its parent with no margin, so it has Play's own rect: 960 -
    // 150 = 810 and 540 - 50 = 490.
    EXPECT_EQ(caption->gameObject().GetComponent<RectTransform>()->screenRect(),
              (UiRect{810, 490, 300, 100}));
    EXPECT_EQ(Get<Canvas>("Canvas")->sortOrder, 2);

    EXPECT_TRUE(Get<Toggle>("Canvas/Music")->isOn());
    EXPECT_TRUE(engine.FindByPath("Canvas/Music/Check")->activeSelf());

    // The limit holds for a text the file sets, and the label and placeholder follow the text.
    EXPECT_EQ(Get<InputField>("Canvas/Name")->text(), "Play");
    // The label's text is not set in the file, so "Play" can only have come from the field,
    // already cut to four characters.
    EXPECT_EQ(Get<Text>("Canvas/Name/Label")->text(), "Play");
    EXPECT_FALSE(engine.FindByPath("Canvas/Name/Hint")->activeSelf());
}

TEST_F(UiSceneFileTest, TapsRunTheBoundOperations) {
    Tap({960, 540});  // on the caption, inside Play
    EXPECT_EQ(UiTestProbe::clicks, 1);
    // Music is 300 units below the middle. The single false in the list also shows that loading it
    // with isOn true did not run the binding.
    Tap({960, 840});
    EXPECT_EQ(UiTestProbe::toggles, (std::vector<bool>{false}));
    EXPECT_FALSE(engine.FindByPath("Canvas/Music/Check")->activeSelf());

    // The tap selects the loaded "Play", so "Zed" replaces it. Typed after it instead, the text
    // would run into the limit of 4.
    Tap({960, 240});
    Input::AddText("Zed");
    Step();
    // The binding is on the end of the edit, so nothing is recorded until Return is handled.
    Input::PressKey(Key::Return);
    Step();
    EXPECT_EQ(UiTestProbe::names, (std::vector<std::string>{"Zed"}));
}

TEST_F(UiSceneFileTest, DamagedWidgetFieldIsAnErrorWithItsPlace) {
    assets.Write("scenes/Bad.json", R"({ "objects": [ { "name": "Canvas", "components": [
        { "type": "Canvas" }, { "type": "Text", "text": 12 } ] } ] })");
    EXPECT_FALSE(engine.LoadScene("Bad"));
    bool named = false;
    // The message must give the place as a zero-based index: Text is the second component, so
    // components[1]. Its position among the recorded lines does not matter.
    for (const Log::Line& line : Log::TakeRecorded()) {
        named = named || line.text.find("components[1].text") != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_NE(engine.FindByPath("Canvas/Play"), nullptr);  // the menu stays
}

}  // namespace
}  // namespace lockhaul
