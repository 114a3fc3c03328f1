/*
 * Runs small Bullet scenes and checks that the friction, rolling friction and restitution set on
 * colliders show in how bodies move. The motion tests place bodies, set their materials, let time
 * run and compare the end position with a closed formula or with another run or moment. Others
 * read Bullet's own objects or the recorded log, and the last group compares
 * SurfaceMaterial::Combine with Bullet's functions without a world. The expected distances rest on
 * friction and restitution being multiplied between two touching surfaces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "physics_fixture.hpp"
#include "platform/physics/surface_material.hpp"
#include "support/case_names.hpp"

namespace lockhaul::testing {
namespace {

// The slide formulas hold only while the physics world runs with this same gravity, in m/s^2.
constexpr float kG = 9.81f;

using SurfaceMaterialTest = PhysicsTest;

// The Bullet object of the scene's one static collider.
const btCollisionObject* TheStaticObject(PhysicsWorld& physics) {
    const btCollisionObjectArray& all = physics.world()->getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        // upcast gives null for an object that is no btRigidBody, so this finds static colliders
        // only as plain collision objects; a static btRigidBody would be passed over.
        if (btRigidBody::upcast(all[i]) == nullptr) {
            return all[i];
        }
    }
    return nullptr;
}

TEST_F(SurfaceMaterialTest, CollidersThatSetNoMaterialKeepBulletsDefaults) {
    Ground();
    GameObject* box = Box("Box", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), true);
    Steps(1);
    // What a body and a plain collision object get from Bullet itself.
    const btRigidBody::btRigidBodyConstructionInfo bodyDefaults(1, nullptr, nullptr);
    // Bullet keeps the defaults of bodies and of plain objects in separate places, so the box is
    // checked against the first and the static slab against the second.
    const btCollisionObject objectDefaults;
    const btRigidBody* body = box->GetComponent<Rigidbody>()->bulletBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getFriction(), bodyDefaults.m_friction);
    EXPECT_EQ(body->getRollingFriction(), bodyDefaults.m_rollingFriction);
    EXPECT_EQ(body->getRestitution(), bodyDefaults.m_restitution);
    // With this flag set, Bullet calls the contact-added callback for the object's contacts; a box
    // without a material of its own must not ask for that.
    EXPECT_FALSE(body->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const btCollisionObject* slab = TheStaticObject(physics());
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->getFriction(), objectDefaults.getFriction());
    EXPECT_EQ(slab->getRollingFriction(), objectDefaults.getRollingFriction());
    EXPECT_EQ(slab->getRestitution(), objectDefaults.getRestitution());
}

struct SlideCase {
    const char* name;
    float boxFriction;
    float groundFriction;
    friend void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }
};

class SurfaceSlideTest : public PhysicsTest, public ::testing::WithParamInterface<SlideCase> {};

// A box pushed at 5 m/s slides v^2 / (2 mu g), mu being the two surfaces' friction multiplied.
TEST_P(SurfaceSlideTest, ABoxSlidesAsFarAsItsCombinedFrictionAllows) {
    const SlideCase& c = GetParam();
    Ground()->GetComponent<BoxCollider>()->SetFriction(c.groundFriction);
    GameObject* box = Box("Box", Vec3(-15, 0.5f, 0), Vec3(1, 1, 1), true);
    box->GetComponent<BoxCollider>()->SetFriction(c.boxFriction);
    // The box settles first, so that friction already acts through a standing contact when the
    // push comes.
    Steps(5);
    box->GetComponent<Rigidbody>()->SetVelocity(Vec3(5, 0, 0));
    // Long enough for the slipperiest case: at mu 0.1 the box loses 0.98 m/s each second and needs
    // about 5.1 s to stop.
    Seconds(6);
    const float mu = c.boxFriction * c.groundFriction;
    // The default pair gives mu 0.25 and so 25 / (2 * 0.25 * 9.81), about 5.1 m, with a tolerance
    // of about 0.6 m.
    const float expected = 25.0f / (2 * mu * kG);
    const float slid = box->transform().position().x + 15;
    EXPECT_NEAR(slid, expected, 0.12f * expected) << "combined friction " << mu;
    EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().x, 0.05f) << "it came to rest";
}

// The last case tells a product from an average: 0.4 and 0.5 multiply to 0.2, which gives 6.4 m,
// while their mean of 0.45 would stop the box after 2.8 m.
INSTANTIATE_TEST_SUITE_P(Physics, SurfaceSlideTest,
                         ::testing::Values(SlideCase{"Defaults", 0.5f, 0.5f},
                                           SlideCase{"IceOnAsphalt", 0.1f, 1.0f},
                                           SlideCase{"RubberOnAsphalt", 0.8f, 1.0f},
                                           SlideCase{"IceOnDefaultGround", 0.4f, 0.5f}),
                         testing::CaseIndexName());

// One dead surface is enough to kill the bounce, since the product is then zero. 0.9 on 0.6 gives
// 0.54 and a height of 0.58 m; 0.9 on 1.0 gives 1.62 m.
struct BounceCase {
    const char* name;
    float ballRestitution;
    float groundRestitution;
    friend void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }
};

class SurfaceBounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

// A ball dropped from 2 m comes back up to 2 m times the square of the restitutions' product.
TEST_P(SurfaceBounceTest, ABallBouncesAsHighAsItsCombinedRestitutionAllows) {
    const BounceCase& c = GetParam();
    Ground()->GetComponent<BoxCollider>()->SetRestitution(c.groundRestitution);
    GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(0, 2.5f, 0));
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>()->SetRestitution(c.ballRestitution);
    Record(ball);
    // Falls 2 m in 0.64 s; the first rebound's top comes within a second after that.
    Seconds(0.75);
    // Sampling starts after the impact, because before it the falling ball itself would be the
    // highest point. A ball that stays down keeps this near 0.
    float highest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Seconds(1.0 / 60);
        highest = std::max(highest, ball->transform().position().y - 0.5f);
    }
    const float e = c.ballRestitution * c.groundRestitution;
    const float expected = 2.0f * e * e;
    // The fixed 8 cm serves the cases that expect no bounce, where a share of the height would be
    // zero; the 10 percent serves the high ones.
    EXPECT_NEAR(highest, expected, 0.08f + 0.1f * expected) << "combined restitution " << e;
}

INSTANTIATE_TEST_SUITE_P(Physics, SurfaceBounceTest,
                         ::testing::Values(BounceCase{"Defaults", 0, 0},
                                           BounceCase{"RubberBallOnDeadGround", 0.9f, 0},
                                           BounceCase{"RubberBallOnHardGround", 0.9f, 1.0f},
                                           BounceCase{"HalfAndHalf", 0.9f, 0.6f}),
                         testing::CaseIndexName());

TEST_F(SurfaceMaterialTest, RollingFrictionStopsARollingBall) {
    Ground();
    auto roll = [&](float rollingFriction) {
        GameObject* ball = engine.CreateObject("Ball");
        ball->transform().SetPosition(Vec3(-15, 0.5f, 0));
        auto* body = ball->AddComponent<Rigidbody>();
        ball->AddComponent<SphereCollider>()->SetRollingFriction(rollingFriction);
        Steps(5);
        body->SetVelocity(Vec3(3, 0, 0));
        // 6 rad/s on a radius of 0.5 m is 3 m/s at the rim, equal to the forward speed. The minus
        // sign about Z makes the contact point stand still while the ball travels towards +X.
        body->SetAngularVelocity(Vec3(0, 0, -6));  // rolling, not sliding
        Seconds(3);
        // Read before the ball is destroyed; the step after that runs before the next ball starts
        // from the same spot.
        const float travelled = ball->transform().position().x + 15;
        engine.Destroy(ball);
        Steps(1);
        return travelled;
    };
    const float free = roll(0);
    const float braked = roll(0.4f);
    EXPECT_GT(free, 8.0f) << "without rolling friction a ball keeps rolling";
    EXPECT_LT(braked, 0.5f * free);
}

TEST_F(SurfaceMaterialTest, AChangedFrictionTakesEffectOnWhatRestsThere) {
    // A 20-degree ramp holds a box while the combined friction is above tan 20 (0.36).
    GameObject* ramp = Box("Ramp", Vec3(0, 0, 0), Vec3(20, 1, 6), false);
    ramp->transform().SetRotation(QuatFromEuler(Vec3(0, 0, 20)));
    ramp->GetComponent<BoxCollider>()->SetFriction(1);
    // One unit along the ramp's own up axis is the ramp's half thickness plus the box's half
    // height, and sharing the ramp's rotation lays the box flat on its face.
    GameObject* box =
        Box("Box", ramp->transform().TransformPoint(Vec3(0, 1, 0)), Vec3(1, 1, 1), true);
    box->transform().SetRotation(ramp->transform().rotation());
    box->GetComponent<BoxCollider>()->SetFriction(1);
    Seconds(3);
    const Vec3 held = box->transform().position();
    EXPECT_LT(glm::length(box->GetComponent<Rigidbody>()->velocity()), 0.05f);
    // The contact already exists when the friction changes, so a value fixed when the surfaces
    // first met would leave the box in place. The product falls from 1 to 0.2, and the box then
    // gains about 1.5 m/s^2, some 3 m in two seconds.
    ramp->GetComponent<BoxCollider>()->SetFriction(0.2f);
    Seconds(2);
    EXPECT_GT(glm::distance(box->transform().position(), held), 1.0f) << "it slid down";
}

// A body of two colliders: the lower one touches the ground, the upper one (made first, so the
// body's first shape) touches nothing. The slide follows the lower one's friction.
struct ChildCase {
    const char* name;
    float lowerFriction;
    float upperFriction;
    friend void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }
};

class SurfaceChildTest : public PhysicsTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(SurfaceChildTest, EachColliderOfABodyTouchesWithItsOwnMaterial) {
    const ChildCase& c = GetParam();
    Ground()->GetComponent<BoxCollider>()->SetFriction(1);
    GameObject* sled = engine.CreateObject("Sled");
    sled->transform().SetPosition(Vec3(-15, 0, 0));
    sled->AddComponent<Rigidbody>();
    GameObject* upper = Box("Upper", Vec3(-15, 1.5f, 0), Vec3(1, 1, 1), false, &sled->transform());
    GameObject* lower = Box("Lower", Vec3(-15, 0.5f, 0), Vec3(1, 1, 1), false, &sled->transform());
    upper->GetComponent<BoxCollider>()->SetFriction(c.upperFriction);
    lower->GetComponent<BoxCollider>()->SetFriction(c.lowerFriction);
    Steps(5);
    sled->GetComponent<Rigidbody>()->SetVelocity(Vec3(5, 0, 0));
    Seconds(6);
    // The ground's friction is 1, so the combined value is the lower collider's own.
    // SlipperyRunner expects 6.4 m from 0.2; the upper collider's 0.8 would give 1.6 m, so one
    // material taken from the first shape fails here.
    const float expected = 25.0f / (2 * c.lowerFriction * kG);
    EXPECT_NEAR(sled->transform().position().x + 15, expected, 0.12f * expected);
}

INSTANTIATE_TEST_SUITE_P(Physics, SurfaceChildTest,
                         ::testing::Values(ChildCase{"SlipperyRunner", 0.2f, 0.8f},
                                           ChildCase{"GrippyRunner", 0.6f, 0.1f},
                                           ChildCase{"SameMaterial", 0.3f, 0.3f}),
                         testing::CaseIndexName());

TEST_F(SurfaceMaterialTest, BadValuesAreReportedAndTheDefaultsUsed) {
    Ground();
    GameObject* box = Box("Box", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), true);
    auto* collider = box->GetComponent<BoxCollider>();
    collider->SetFriction(std::numeric_limits<float>::quiet_NaN());
    collider->SetRestitution(-1);
    Seconds(1);
    std::string errors;
    // Taking the lines also empties the record, which the later check for silence relies on.
    // Joined into one string, they can be searched at once and printed whole on failure.
    for (const Log::Line& line : Log::TakeRecorded()) {
        errors += line.text + "\n";
    }
    EXPECT_NE(errors.find("BoxCollider on 'Box': friction, restitution must be a finite number, "
                          "not negative; using the default"),
              std::string::npos)
        << errors;
    const btRigidBody* body = box->GetComponent<Rigidbody>()->bulletBody();
    EXPECT_EQ(body->getFriction(), 0.5f);
    EXPECT_EQ(body->getRestitution(), 0.0f);
    Seconds(1);
    EXPECT_TRUE(Log::TakeRecorded().empty()) << "said once, not every step";
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f) << "it still rests on the ground";
}

// Two crates stacked on a heavy slab that spins up to 0.5 rad/s on ice, 3 m from its centre: the
// pull outwards is under a tenth of g against a friction of 0.64, so the stack turns with the
// slab and stays where it stands on it.
TEST_F(SurfaceMaterialTest, AStackOnATurningBodyStaysWhereItStands) {
    Ground()->GetComponent<BoxCollider>()->SetFriction(0);
    GameObject* slab = Box("Slab", Vec3(0, 0.5f, 0), Vec3(10, 1, 10), true);
    auto* slabBody = slab->GetComponent<Rigidbody>();
    // The slab outweighs the two crates together by 100 to 1, so they can hardly disturb its
    // turning.
    slabBody->mass = 8000;
    slab->GetComponent<BoxCollider>()->SetFriction(0.8f);
    GameObject* lower = Box("Lower", Vec3(3, 1.5f, 0), Vec3(1, 1, 1), true);
    GameObject* upper = Box("Upper", Vec3(3, 2.5f, 0), Vec3(1, 1, 1), true);
    for (GameObject* box : {lower, upper}) {
        box->GetComponent<Rigidbody>()->mass = 40;
        box->GetComponent<BoxCollider>()->SetFriction(0.8f);
    }
    Seconds(1);
    // The speed rises evenly to 0.5 rad/s at frame 120 and then holds for four seconds, about 2.5
    // rad of turning in all. It is set again each frame, so whatever speed the slab loses to the
    // crates is given back.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        // Spun up over two seconds, as a truck turns in.
        slabBody->SetAngularVelocity(Vec3(0, std::min(frame / 120.0f, 1.0f) * 0.5f, 0));
        Seconds(1.0 / 60);
    }
    const Transform& t = slab->transform();
    for (const GameObject* box : {lower, upper}) {
        // Measuring in the slab's own space takes its turning out: a crate that rides along stays
        // at x 3, z 0 while its world position sweeps round a circle.
        const Vec3 onSlab = t.InverseTransformPoint(box->transform().position());
        EXPECT_NEAR(onSlab.x, 3.0f, 0.05f) << box->name() << " crept along the slab";
        EXPECT_NEAR(onSlab.z, 0.0f, 0.05f) << box->name();
    }
}

struct CombineCase {
    SurfaceMaterial a;
    SurfaceMaterial b;
    friend void PrintTo(const CombineCase& c, std::ostream* os) {
        *os << c.a.friction << "/" << c.a.rollingFriction << "/" << c.a.restitution << " with "
            << c.b.friction << "/" << c.b.rollingFriction << "/" << c.b.restitution;
    }
};

class SurfaceCombineTest : public ::testing::TestWithParam<CombineCase> {};

// The per-child rule must give what Bullet gives two whole objects with the same values.
TEST_P(SurfaceCombineTest, CombinesAsBulletsManifoldResultDoes) {
    const CombineCase& c = GetParam();
    btCollisionObject a, b;
    // Putting the values on real Bullet objects lets Bullet's own functions serve as the
    // reference, instead of a formula copied into the test.
    c.a.ApplyTo(a);
    c.b.ApplyTo(b);
    const SurfaceMaterial ours = SurfaceMaterial::Combine(c.a, c.b);
    EXPECT_FLOAT_EQ(ours.friction, btManifoldResult::calculateCombinedFriction(&a, &b));
    EXPECT_FLOAT_EQ(ours.restitution, btManifoldResult::calculateCombinedRestitution(&a, &b));
    EXPECT_FLOAT_EQ(ours.rollingFriction, gCalculateCombinedRollingFrictionCallback(&a, &b));
    // Compared exactly, while the checks above allow a few units in the last place: swapping the
    // sides must not even change the rounding.
    const SurfaceMaterial swapped = SurfaceMaterial::Combine(c.b, c.a);
    EXPECT_EQ(ours, swapped) << "the order of the sides does not matter";
}

// Zero friction against 0.7 must stay 0, and in the fourth case 4 * 5 = 20 goes over Bullet's
// limit.
INSTANTIATE_TEST_SUITE_P(Physics, SurfaceCombineTest,
                         ::testing::Values(CombineCase{{0.5f, 0, 0}, {0.5f, 0, 0}},
                                           CombineCase{{0.8f, 0, 0.1f}, {1.0f, 0, 0.2f}},
                                           CombineCase{{0.5f, 0.05f, 0.9f}, {1.0f, 0.02f, 0.5f}},
                                           CombineCase{{4.0f, 3.0f, 1.0f},
                                                       {5.0f, 4.0f, 1.0f}},  // capped at 10
                                           CombineCase{{0, 0.1f, 0}, {0.7f, 0, 0.3f}}),
                         testing::CaseIndexName());

}  // namespace
}  // namespace lockhaul::testing
