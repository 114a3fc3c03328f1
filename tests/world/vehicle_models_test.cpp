/*
 * Runs three driving tests on each of six vehicle templates, with the template's name and its
 * expected wheel count as the test parameter. TemplateName hands the name to the base fixture, and
 * the tests then drive through the fixture's control and stepping helpers. They check that the
 * vehicle rests level on its wheels, that it accelerates, turns and brakes, and that its wheel
 * models follow the steering and roll.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/vehicle/vehicle_fixture.hpp"
#include "support/case_names.hpp"

namespace lockhaul::testing {
namespace {

struct ModelCase {
    const char* file;
    size_t wheels;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.file;
}

// Every vehicle of the shop on flat ground, driven by its control value: each one a real,
// drivable vehicle, not only the truck the other vehicle tests use.
class VehicleModelTest : public VehicleTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    std::string TemplateName() const override { return GetParam().file; }
};

TEST_P(VehicleModelTest, SettlesUprightOnEveryWheel) {
    ASSERT_TRUE(vehicle->ready());
    // Stops here on a wrong count, as the loop below would pass a template that had lost a wheel.
    ASSERT_EQ(vehicle->wheels.size(), GetParam().wheels);
    for (size_t i = 0; i < vehicle->wheels.size(); ++i) {
        EXPECT_TRUE(vehicle->WheelOnGround(static_cast<int>(i))) << "wheel " << i;
    }
    EXPECT_NEAR(position().y, 0.0f, 0.15f) << "the template's origin rides at ground level";
    // The y of a unit up vector is the cosine of the tilt, so 0.999 allows about 2.6 degrees.
    EXPECT_GT(up().y, 0.999f);
}

TEST_P(VehicleModelTest, PullsAwayTurnsBothWaysAndStops) {
    const Vec3 start = position();
    Hold(1, 0, 0);
    Seconds(3);
    const Vec3 moved = position() - start;
    EXPECT_GT(moved.z, 6.0f);
    EXPECT_LT(std::abs(moved.x), 0.3f) << "straight ahead";
    EXPECT_GT(up().y, 0.98f);

    // The phases run on without a reset: the left turn begins at the heading and speed the right
    // turn ended with.
    for (const float steer : {1.0f, -1.0f}) {
        const float before = heading();
        Hold(0.5f, 0, steer);
        float lowestUp = 1;
        for (int frame = 0; frame < 3 * 60; ++frame) {
            Frames(1);
            lowestUp = std::min(lowestUp, up().y);
        }
        // Wraps the difference into -180 to 180. From 350 to 30 degrees the plain difference is
        // -320, which becomes 40. Multiplying by steer makes a left turn count as positive too.
        const float turned = std::remainder(heading() - before, 360.0f);
        EXPECT_GT(turned * steer, 25.0f) << "steer " << steer << " turned " << turned;
        EXPECT_GT(lowestUp, 0.95f) << "upright in the turn";
    }

    // Held, the brake stops it (and would then reverse it).
    ASSERT_GT(vehicle->forwardSpeed(), 2.0f);
    Hold(0, 1, 0);
    int frames = 0;
    while (vehicle->forwardSpeed() > 0.2f && frames < 4 * 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 4 * 60) << "still at " << vehicle->forwardSpeed() << " m/s";
}

TEST_P(VehicleModelTest, FrontWheelModelsSteerAndDrivenOnesRoll) {
    Hold(0.6f, 0, 1);
    Seconds(1);
    const Transform& self = truck->transform();
    for (const VehicleWheel& wheel : vehicle->wheels) {
        ASSERT_TRUE(wheel.model);
        // The wheel's axle in the truck's frame, which rolling does not change. Straight ahead it
        // is (1, 0, 0); a right turn by an angle gives z = -sin(angle), so -0.2 needs about 11.5
        // degrees.
        const Vec3 axle = self.InverseTransformDirection(wheel.model->rotation() * Vec3(1, 0, 0));
        if (wheel.steered) {
            EXPECT_LT(axle.z, -0.2f) << "a steered wheel turns right with the steering";
        } else {
            EXPECT_NEAR(axle.z, 0.0f, 0.01f);
        }
    }
    // A driven wheel's own forward axis turns about its axle as it rolls.
    const VehicleWheel* driven = nullptr;
    for (const VehicleWheel& wheel : vehicle->wheels) {
        driven = wheel.driven ? &wheel : driven;
    }
    ASSERT_NE(driven, nullptr);
    const Vec3 before = driven->model->rotation() * Vec3(0, 0, 1);
    Frames(10);
    const Vec3 after = driven->model->rotation() * Vec3(0, 0, 1);
    EXPECT_LT(glm::dot(before, after), 0.999f) << "it rolls";
}

INSTANTIATE_TEST_SUITE_P(ShopVehicles, VehicleModelTest,
                         ::testing::Values(ModelCase{"truck", 6}, ModelCase{"red_hauler", 6},
                                           ModelCase{"army_truck", 6}, ModelCase{"prison_bus", 4},
                                           ModelCase{"armoured_van", 4},
                                           ModelCase{"patrol_van", 4}),
                         [](const ::testing::TestParamInfo<ModelCase>& param) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and each must be unique, so a new template's file name must
                             // fit that.
                             return std::string(param.param.file);
                         });

}  // namespace
}  // namespace lockhaul::testing
