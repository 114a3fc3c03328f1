#include <cmath>

#include <gtest/gtest.h>

#include "support/case_names.hpp"
#include "world/truck_fixture.hpp"

namespace lockhaul {
namespace {

// The truck on the generated county itself.
class CountyDriveTest : public testing::TruckFixture {
protected:
    void BuildWorld() override {
        std::string error;
        auto county = Assets::Load<Prefab>("county", error);
        ASSERT_TRUE(county) << error;
        GameObject* root = engine.Instantiate(*county);
        ASSERT_NE(root, nullptr);
        // No traffic: these are about the ground under the wheels.
        GameObject* traffic = root->transform().Find("Traffic")
                                  ? &root->transform().Find("Traffic")->gameObject()
                                  : nullptr;
        ASSERT_NE(traffic, nullptr);
        traffic->SetActive(false);
    }
    void Place(const Vec3& at, float yaw) {
        truck->transform().SetPosition(at);
        truck->transform().SetRotation(QuatFromYaw(yaw));
        engine.Teleported(*truck);
        Seconds(1);
    }
};

TEST_F(CountyDriveTest, TheTruckClimbsTheFortRoad) {
    // From the foot of the hill road towards its first bend, 3 m up over 85 m.
    const Vec3 foot{-100, 0, 440}, bend{-180, 3, 470};
    const Vec3 along = glm::normalize(Vec3(bend.x - foot.x, 0, bend.z - foot.z));
    Place(foot + along * 8.0f + Vec3(0, 0.6f, 0), glm::degrees(std::atan2(along.x, along.z)));
    const float startY = truck->transform().position().y;
    vehicle->control = TruckControl{1, 0, 0, false};
    Seconds(6);
    const Vec3 at = truck->transform().position();
    const float travelled = glm::dot(Vec3(at.x - foot.x, 0, at.z - foot.z), along);
    EXPECT_GT(travelled, 30.0f) << "the slope held the truck back";
    EXPECT_NEAR(at.y - startY, 3.0f * (travelled - 8.0f) / 85.4f, 0.35f)
        << "not riding on the ramp";
    EXPECT_GT(truck->transform().up().y, 0.98f);
}

TEST_F(CountyDriveTest, TheTruckDrivesOverAKerbOntoThePavement) {
    // Across the town road x = 180, over its west kerb onto the pavement beside the park; 2 m
    // clear of the lamp post at z = 392 on the east pavement, which the bed would start inside.
    Place({184, 0.6f, 394}, 270);
    vehicle->control = TruckControl{0.5f, 0, 0, false};
    Seconds(6);
    // The rear wheels (3.2 m behind the origin) are past the kerb at x = 176.
    EXPECT_LT(truck->transform().position().x, 176.0f - 3.2f - 0.5f) << "stuck at the kerb";
    EXPECT_GT(truck->transform().up().y, 0.97f);
}

// A vehicle standing nosed into a kerb, its front corner on the kerb line.
struct NosedIntoKerb {
    const char* vehicle;  // template file
    float angle;          // degrees between its heading and the kerb
};

void PrintTo(const NosedIntoKerb& c, std::ostream* out) {
    *out << c.vehicle << " at " << c.angle << " degrees";
}

class CountyKerbTest : public CountyDriveTest, public ::testing::WithParamInterface<NosedIntoKerb> {
protected:
    std::string TemplateName() const override { return GetParam().vehicle; }
};

TEST_P(CountyKerbTest, FullThrottleAtFullLockAwayFromItGetsItFree) {
    // The straight east kerb of the town road x = 60 (at x = 64, the pavement behind it), the
    // vehicle heading north-east into it with its front right corner on the kerb line.
    const float yaw = GetParam().angle;
    constexpr float kKerbX = 64;
    const Vec3 along{std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))};
    const Vec3 right{along.z, 0, -along.x};
    float front = 0, halfWidth = 0;
    for (BoxCollider* box : truck->GetComponentsInChildren<BoxCollider>()) {
        const Transform& t = box->transform();
        const Vec3 local = t.localPosition() + box->center();
        front = std::max(front, local.z + box->size().z * 0.5f);
        halfWidth = std::max(halfWidth, box->size().x * 0.5f);
    }
    const Vec3 corner = along * front + right * halfWidth;
    const Vec3 start{kKerbX - corner.x - 0.05f, 0.6f, 140 - corner.z};
    Place(start, yaw);
    Hold(1, 0, -1);
    Seconds(5);
    const Vec3 moved = position() - start;
    EXPECT_GT(glm::length(Vec2(moved.x, moved.z)), 8.0f) << "held at the kerb";
    EXPECT_GT(std::abs(vehicle->forwardSpeed()), 1.0f) << "stopped at the kerb";
    EXPECT_GT(up().y, 0.95f) << "tipped over the kerb";
}

INSTANTIATE_TEST_SUITE_P(Vehicles, CountyKerbTest,
                         ::testing::Values(NosedIntoKerb{"truck", 30}, NosedIntoKerb{"truck", 60},
                                           NosedIntoKerb{"prison_bus", 30},
                                           NosedIntoKerb{"prison_bus", 60},
                                           NosedIntoKerb{"armoured_van", 30},
                                           NosedIntoKerb{"armoured_van", 60}),
                         testing::CaseIndexName());

}  // namespace
}  // namespace lockhaul
