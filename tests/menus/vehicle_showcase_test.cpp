/*
 * Checks the model that a showcase builds from a vehicle template. Show sets up a stand while it
 * is hidden and then activates it, which builds the model at once, so tests can read model()
 * before a frame has run. With no spin asked for, the model keeps nothing but renderers, on the
 * chosen layer; otherwise each wheel also gets a TyreSpin.
 */
#include "menus/vehicle_showcase.hpp"

#include <string>

#include <gtest/gtest.h>

#include "driving/tyre_spin.hpp"
#include "menus/screen_test_fixture.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace lockhaul {
namespace {

class VehicleShowcaseTest : public testing::ScreenTest {
protected:
    VehicleShowcase* Show(const char* vehicle, int layer, float wheelSpin) {
        // Set up hidden, so the showcase wakes with its fields set.
        GameObject* stand = engine.CreateObject("Stand");
        stand->SetActive(false);
        stand->transform().SetPosition({5, 1, -3});
        auto* showcase = stand->AddComponent<VehicleShowcase>();
        std::string error;
        showcase->vehicle = Assets::Load<Prefab>(vehicle, error);
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(showcase->vehicle) << error;
        showcase->layer = layer;
        showcase->wheelSpin = wheelSpin;
        stand->SetActive(true);
        return showcase;
    }
};

TEST_F(VehicleShowcaseTest, TheModelKeepsOnlyItsLookOnItsLayerAndStandsStill) {
    VehicleShowcase* showcase = Show("truck", 12, 0);
    GameObject* model = showcase->model();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->activeInHierarchy());
    int renderers = 0;
    for (Component* part : model->GetComponentsInChildren<Component>(true)) {
        // A component of another kind casts to null, so a body, collider or script left on the
        // model fails the test and is named with its path.
        auto* renderer = dynamic_cast<MeshRenderer*>(part);
        ASSERT_NE(renderer, nullptr)
            << "a " << part->typeName() << " on " << part->gameObject().Path() << " stayed";
        EXPECT_EQ(renderer->layer, 12);
        ++renderers;
    }
    EXPECT_GT(renderers, 20) << "the whole look of the truck";
    const Vec3 before = model->transform().position();
    RunFrames(120);
    const Vec3 after = model->transform().position();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y) << "no body, so it never falls";
    EXPECT_FLOAT_EQ(after.z, before.z);
    EXPECT_FLOAT_EQ(before.x, 5) << "it stands on its object";
}

TEST_F(VehicleShowcaseTest, WheelsTurnAboutTheirAxlesOnlyWhenAsked) {
    // Both rounds share one engine, so the second stand is built beside the first; each round
    // looks just at the model its own Show returned.
    for (const float spin : {0.0f, 90.0f}) {
        SCOPED_TRACE(spin);
        GameObject* model = Show("truck", 0, spin)->model();
        ASSERT_NE(model, nullptr);
        Transform* wheels = model->transform().Find("Wheels");
        ASSERT_NE(wheels, nullptr);
        // Without this check an empty Wheels object would skip the loop and let the test pass.
        ASSERT_GT(wheels->childCount(), 0u);
        for (Transform* wheel : wheels->children()) {
            TyreSpin* turning = wheel->gameObject().GetComponent<TyreSpin>();
            if (spin == 0) {
                EXPECT_EQ(turning, nullptr) << wheel->gameObject().Path();
                continue;
            }
            ASSERT_NE(turning, nullptr) << wheel->gameObject().Path();
            EXPECT_FLOAT_EQ(turning->speed, spin);
            // The axis is (1, 0, 0), so the wheel turns about x and speed alone carries the
            // requested spin.
            EXPECT_EQ(turning->x, 1);
            EXPECT_EQ(turning->y, 0);
            EXPECT_EQ(turning->z, 0);
        }
    }
}

TEST_F(VehicleShowcaseTest, WithoutATemplateItSaysSoAndShowsNothing) {
    GameObject* stand = engine.CreateObject("Stand");
    auto* showcase = stand->AddComponent<VehicleShowcase>();
    RunFrames(1);
    EXPECT_EQ(showcase->model(), nullptr);
    EXPECT_EQ(TakeErrors().size(), 1u);
}

}  // namespace
}  // namespace lockhaul
