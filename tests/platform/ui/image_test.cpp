/*
 * Covers the image's value handling without a canvas or a tap: how the fill amount is clamped,
 * which sprite wins, and how out-of-range enum values read back. The fill amount is driven both
 * through its setter and through the registered scene field, and both routes must end in the same
 * clamped value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/registry.hpp"
#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

class UiImageTest : public testing::UiTest {
protected:
    // Runs while the fixture is constructed, after the base class has built the engine and before
    // SetUp.
    Image* image = engine.CreateObject("Bar")->AddComponent<Image>();
};

TEST_F(UiImageTest, FillAmountIsClampedToZeroToOne) {
    struct Case {
        float set, read;
    };
    // Infinity clamps to 1 like any large value. NaN compares false with everything, so it needs
    // its own outcome, which is 0.
    for (const Case c : {Case{0.25f, 0.25f}, Case{0, 0}, Case{1, 1}, Case{1.5f, 1}, Case{-0.1f, 0},
                         Case{std::numeric_limits<float>::infinity(), 1},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.set);
        image->SetFillAmount(c.set);
        EXPECT_EQ(image->fillAmount(), c.read);
    }
}

TEST_F(UiImageTest, FillAmountFromASceneFieldIsClampedToo) {
    const FieldInfo* field = Registry::Find("Image")->FindField("fillAmount");
    ASSERT_NE(field, nullptr);
    // Setting a field takes a load context. This one fails each object lookup, and the number
    // field still loads because it refers to no object.
    struct NoRefs : LoadContext {
        GameObject* ResolveObject(std::string_view, std::string& error) override {
            error = "no refs";
            return nullptr;
        }
    } context;
    // An empty string means success. 7.5 is accepted and stored as 1, while the string "half"
    // gives an error text and leaves the earlier 1 untouched.
    EXPECT_EQ(field->set(static_cast<Component*>(image), Json(7.5), context), "");
    EXPECT_EQ(image->fillAmount(), 1);
    EXPECT_EQ(field->get(static_cast<const Component*>(image)), Json(1.0f));
    EXPECT_NE(field->set(static_cast<Component*>(image), Json("half"), context), "");
    EXPECT_EQ(image->fillAmount(), 1);
}

TEST_F(UiImageTest, OverrideSpriteIsShownInsteadOfTheSprite) {
    const auto normal = Sprite::Solid({1, 0, 0, 1});
    const auto special = Sprite::Solid({0, 1, 0, 1});
    EXPECT_EQ(image->activeSprite(), nullptr);
    image->sprite = normal;
    EXPECT_EQ(image->activeSprite(), normal);
    image->overrideSprite = special;
    EXPECT_EQ(image->activeSprite(), special);
    // The override stands on its own: it is still shown with no base sprite, and clearing it then
    // leaves nothing to show.
    image->sprite = nullptr;
    EXPECT_EQ(image->activeSprite(), special);
    image->overrideSprite = nullptr;
    EXPECT_EQ(image->activeSprite(), nullptr);
}

TEST_F(UiImageTest, DamagedEnumValuesReadAsDefaults) {
    // The public field keeps the raw number, so readers go through method(), which maps an unknown
    // value to None. Text does the same below, with UpperLeft as its fallback.
    image->fillMethod = static_cast<FillMethod>(9);
    EXPECT_EQ(image->method(), FillMethod::None);
    image->fillMethod = FillMethod::Radial360;
    EXPECT_EQ(image->method(), FillMethod::Radial360);

    Text* text = image->gameObject().AddComponent<Text>();
    text->alignment = static_cast<TextAnchor>(-1);
    EXPECT_EQ(text->anchor(), TextAnchor::UpperLeft);
    text->alignment = TextAnchor::LowerCenter;
    // Columns and rows count from 0, so LowerCenter is column 1 and row 2.
    EXPECT_EQ(text->horizontalAlignment(), 1);
    EXPECT_EQ(text->verticalAlignment(), 2);
}

}  // namespace
}  // namespace lockhaul
