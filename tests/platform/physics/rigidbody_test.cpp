/*
 * Runs the simulation in fixed steps of 0.02 s and checks how bodies and colliders answer to
 * forces, moved transforms, parents, shapes, bad values and scene data. A typical test builds
 * objects, advances with Steps or Seconds, and then reads the transform, the Rigidbody, a ray from
 * above or the recorded callbacks. Transform changes are generally checked after a further step,
 * while Teleported and SetActive are also checked at once. Expected values come from simple
 * mechanics, with tolerances for the integrator and for resting contacts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "physics_fixture.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using PhysicsRigidbodyTest = PhysicsTest;

// The object whose collider a ray straight down onto `at` (from 10 m above) meets first.
GameObject* HitFromAbove(PhysicsWorld& physics, const Vec3& at) {
    // The ray is 20 m long, so it ends 10 m below `at`. Null means nothing was met on the way,
    // which the tests use to show that a collider has left its old place.
    RaycastHit hit;
    return physics.Raycast(at + Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit)
               ? &hit.collider->gameObject()
               : nullptr;
}

// The expected count is scale / 0.02 for one real second: 1 / 0.02 = 50 steps, and 100 at double
// speed. A scale of 0 must run none.
struct TimeScaleCase {
    float scale;
    long long stepsPerSecond;
    friend void PrintTo(const TimeScaleCase& c, std::ostream* os) { *os << "scale " << c.scale; }
};

class PhysicsTimeScaleTest : public PhysicsTest,
                             public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(PhysicsTimeScaleTest, StepsFollowGameTimeInFixedSteps) {
    GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(0, 100, 0));
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    engine.SetTimeScale(GetParam().scale);
    // The counter is read before and after, so only steps run during the measured second count.
    const long long before = physics().stepCount();
    Seconds(1);  // one real second
    const long long steps = physics().stepCount() - before;
    EXPECT_EQ(steps, GetParam().stepsPerSecond);
    // The ball fell for the game time that passed: 0.5 g t^2 (within the integrator's error).
    const double gameSeconds = steps * 0.02;
    // Bullet updates velocity before position, so after n steps the drop is about 1 + 1/n times
    // this formula. With 25 steps that is 4 % too much, inside the 5 % allowed below. The added
    // 1e-3 keeps a tolerance at scale 0, where the expected drop is zero.
    const double expectedDrop = 0.5 * 9.81 * gameSeconds * gameSeconds;
    EXPECT_NEAR(100.0 - ball->transform().position().y, expectedDrop, 0.05 * expectedDrop + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsTimeScaleTest,
                         ::testing::Values(TimeScaleCase{1.0f, 50}, TimeScaleCase{0.5f, 25},
                                           TimeScaleCase{2.0f, 100}, TimeScaleCase{0.0f, 0}),
                         testing::CaseIndexName());

// Both boxes first gain real speed, since a body already at rest would prove nothing. Only the
// truck is passed to Teleported, yet the trailer's body below it must lose its speed too.
TEST_F(PhysicsRigidbodyTest, TeleportPlacesTheBodyAndItsChildrensBodiesAtRest) {
    GameObject* truck = Box("Truck", Vec3(0, 50, 0), Vec3(2, 1, 4), true);
    GameObject* trailer = Box("Trailer", Vec3(0, 50, -6), Vec3(2, 1, 6), true, &truck->transform());
    Seconds(1);
    auto* truckBody = truck->GetComponent<Rigidbody>();
    auto* trailerBody = trailer->GetComponent<Rigidbody>();
    ASSERT_LT(truckBody->velocity().y, -5.0f);
    ASSERT_LT(trailerBody->velocity().y, -5.0f);

    truck->transform().SetPosition(Vec3(10, 20, 0));
    trailer->transform().SetPosition(Vec3(10, 20, -6));
    engine.Teleported(*truck);
    // Checked before any step runs: Teleported itself has to place the bodies and clear their
    // velocities.
    EXPECT_EQ(truckBody->velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(trailerBody->velocity(), Vec3(0, 0, 0));
    EXPECT_NEAR(truckBody->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(trailerBody->position().z, -6.0f, 1e-4f);
    Steps(1);
    // From rest, one step adds 9.81 * 0.02 = 0.196 m/s and about 0.004 m of fall. Speed left over
    // from the first second would break both bounds.
    EXPECT_NEAR(truck->transform().position().y, 20.0f, 0.01f) << "one step of fall from rest";
    EXPECT_GT(truckBody->velocity().y, -0.25f);
}

// The parent drops about 5 m in the second. If the child took that movement over, it would end
// near y = 55 instead of 60, so the body's world position must win over the hierarchy.
TEST_F(PhysicsRigidbodyTest, BodyBelowAnotherBodyFollowsItsOwnSimulationNotItsParent) {
    GameObject* falling = Box("Falling", Vec3(0, 50, 0), Vec3(1, 1, 1), true);
    GameObject* floating =
        Box("Floating", Vec3(0, 60, 0), Vec3(1, 1, 1), true, &falling->transform());
    floating->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(1);
    EXPECT_LT(falling->transform().position().y, 46.0f);
    EXPECT_NEAR(floating->transform().position().y, 60.0f, 1e-3f);
    EXPECT_NEAR(floating->GetComponent<Rigidbody>()->velocity().y, 0.0f, 1e-4f);
}

// The jump of about 100 m must not be read as speed. One step at the kept 1 m/s adds 0.02 m, which
// gives x = 100.02.
TEST_F(PhysicsRigidbodyTest, MovingTheTransformOfADynamicBodyMovesItButKeepsItsVelocity) {
    GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(0, 50, 0));
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    ball->AddComponent<SphereCollider>();
    rb->SetVelocity(Vec3(1, 0, 0));
    Steps(5);
    ball->transform().SetPosition(Vec3(100, 50, 0));
    Steps(1);
    EXPECT_NEAR(ball->transform().position().x, 100.02f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

// One way of applying a push and the velocity it must cause; mass and step length are fixed by the
// test, so the expected values hold only for those.
struct ForceCase {
    const char* name;
    ForceMode mode;
    Vec3 value;
    Vec3 expectedVelocity;  // of a 2 kg body after one step of 0.02 s, without gravity
    friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Force is scaled by time and mass: 100 * 0.02 / 2 = 1. Acceleration leaves out the mass: 50 *
// 0.02 = 1. Impulse leaves out the time: 6 / 2 = 3. VelocityChange leaves out both and is added as
// it stands.
TEST_P(ForceModeTest, ChangesVelocityByTheModesRule) {
    GameObject* box = Box("Box", Vec3(0, 10, 0), Vec3(1, 1, 1), true);
    auto* rb = box->GetComponent<Rigidbody>();
    // Mass and gravity are set before the push, so it meets a 2 kg body and no fall is mixed into
    // the result.
    rb->mass = 2;
    rb->useGravity = false;
    rb->AddForce(GetParam().value, GetParam().mode);
    Steps(1);
    const Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, GetParam().expectedVelocity.x, 1e-4f);
    EXPECT_NEAR(v.y, GetParam().expectedVelocity.y, 1e-4f);
    EXPECT_NEAR(v.z, GetParam().expectedVelocity.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ForceModeTest,
    ::testing::Values(
        ForceCase{"Force", ForceMode::Force, Vec3(100, 0, 0), Vec3(1, 0, 0)},
        ForceCase{"Acceleration", ForceMode::Acceleration, Vec3(0, 50, 0), Vec3(0, 1, 0)},
        ForceCase{"Impulse", ForceMode::Impulse, Vec3(0, 0, 6), Vec3(0, 0, 3)},
        ForceCase{"VelocityChange", ForceMode::VelocityChange, Vec3(-2, 0, 0), Vec3(-2, 0, 0)}),
    [](const ::testing::TestParamInfo<ForceCase>& row) { return std::string(row.param.name); });

TEST_F(PhysicsRigidbodyTest, ForceAtAPointOffTheCentreAlsoTurnsTheBody) {
    GameObject* box = Box("Box", Vec3(0, 10, 0), Vec3(1, 1, 1), true);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    // The point is 1 m along X from the box's centre, so the torque is (1, 0, 0) x (0, 0, 10) =
    // (0, -10, 0). The linear velocity must still be the full 10, as if the push had gone through
    // the centre.
    rb->AddForceAtPosition(Vec3(0, 0, 10), Vec3(1, 10, 0), ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-3f);
    // Arm +X, push +Z: turns about -Y.
    EXPECT_LT(rb->angularVelocity().y, -1.0f);
    EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-4f);
}

TEST_F(PhysicsRigidbodyTest, ScaleAndChildOffsetsShapeTheBody) {
    Ground();
    // A 1 m box scaled to 2 m rests with its centre 1 m up.
    GameObject* big = Box("Big", Vec3(-5, 3, 0), Vec3(1, 1, 1), true);
    big->transform().SetLocalScale(Vec3(2, 2, 2));
    // A body whose only collider is a ball on a child 1 m to the side and 0.5 m below.
    GameObject* lopsided = engine.CreateObject("Lopsided");
    lopsided->transform().SetPosition(Vec3(5, 3, 0));
    auto* rb = lopsided->AddComponent<Rigidbody>();
    // Keeps the body's origin straight above the height of its ball. Free to turn, the body could
    // swing about the ball and the expected height would no longer hold.
    rb->freezeRotation = true;
    GameObject* foot = engine.CreateObject("Foot", &lopsided->transform());
    foot->transform().SetLocalPosition(Vec3(1, -0.5f, 0));
    foot->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Seconds(3);
    EXPECT_NEAR(big->transform().position().y, 1.0f, 0.03f);
    // The ball rests with its centre at its radius, 0.25, and the body's origin sits 0.5 above
    // that. The foot keeps its 1 m side offset: 5 + 1 = 6.
    EXPECT_NEAR(lopsided->transform().position().y, 0.75f, 0.03f);
    EXPECT_NEAR(foot->transform().position().x, 6.0f, 0.01f);
}

// The height counts the round caps: a standing capsule of height 2 rests at 1.0, not at 1.3.
// Frozen rotation keeps it from toppling.
TEST_F(PhysicsRigidbodyTest, CapsuleAlongItsAxisRestsAtItsRadiusOrHalfHeight) {
    Ground();
    GameObject* lying = engine.CreateObject("Lying");
    lying->transform().SetPosition(Vec3(-3, 2, 0));
    lying->AddComponent<Rigidbody>()->freezeRotation = true;
    auto* c = lying->AddComponent<CapsuleCollider>();
    c->SetRadius(0.3f);
    c->SetHeight(2.0f);
    // Direction 0 lays the capsule along X, so it rests at its radius. The standing one keeps the
    // default direction, along Y.
    c->SetDirection(0);
    GameObject* standing = engine.CreateObject("Standing");
    standing->transform().SetPosition(Vec3(3, 2, 0));
    standing->AddComponent<Rigidbody>()->freezeRotation = true;
    auto* s = standing->AddComponent<CapsuleCollider>();
    s->SetRadius(0.3f);
    s->SetHeight(2.0f);
    Seconds(3);
    EXPECT_NEAR(lying->transform().position().y, 0.3f, 0.03f);
    EXPECT_NEAR(standing->transform().position().y, 1.0f, 0.03f);
}

TEST_F(PhysicsRigidbodyTest, StaticMeshColliderHoldsABoxOnItsTriangles) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Two triangles form one flat square, both wound so that their normals point up. The box lands
    // across their shared diagonal and must still cause just one CollisionEnter.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    GameObject* road = engine.CreateObject("Road");
    road->AddComponent<MeshCollider>()->SetMesh(mesh);
    road->SetTag("Ground");
    GameObject* box = Box("Box", Vec3(0, 2, 0), Vec3(1, 1, 1), true);
    Seconds(3);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
    ASSERT_EQ(CountOf("Box", "CollisionEnter"), 1);
    EXPECT_TRUE(CallsOf("Box", "CollisionEnter")[0].collision.gameObject->CompareTag("Ground"));
}

TEST_F(PhysicsRigidbodyTest, MeshColliderOnABodyCollidesAsItsConvexHull) {
    Ground();
    // A 1 m cube given as points and triangles; as a moving body it becomes its hull.
    auto cube = std::make_shared<Mesh>();
    // The three low bits of the index choose the side on x, y and z. Index 5, binary 101, gives
    // (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) {
        cube->positions.push_back(
            Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    }
    // Two triangles for each of the six faces, written with the corner numbers from the loop
    // above.
    cube->indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                     2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    GameObject* block = engine.CreateObject("Block");
    block->transform().SetPosition(Vec3(0, 3, 0));
    block->AddComponent<Rigidbody>();
    block->AddComponent<MeshCollider>()->SetMesh(cube);
    Seconds(3);
    EXPECT_NEAR(block->transform().position().y, 0.5f, 0.03f);
    // Counts recorded lines of any level, so a mere warning about the mesh fails the test too.
    EXPECT_EQ(Log::TakeRecorded().size(), 0u) << "no complaints about the mesh";
}

TEST_F(PhysicsRigidbodyTest, RemovingTheRigidbodyLeavesAStaticColliderWhereTheBodyWas) {
    Ground();
    GameObject* crate = Box("Crate", Vec3(0, 5, 0), Vec3(1, 1, 1), true);
    // Half a second drops the crate by about 1.3 m, so it is still well above the ground when its
    // body is removed. That makes a collider hanging in the air easy to tell from one that kept
    // falling.
    Seconds(0.5);
    const float height = crate->transform().position().y;
    engine.DestroyImmediate(crate->GetComponent<Rigidbody>());
    Seconds(1);
    EXPECT_FLOAT_EQ(crate->transform().position().y, height);
    EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(0, height + 3, 0));
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    Record(ball);
    Seconds(2);
    ASSERT_GE(CountOf("Ball", "CollisionEnter"), 1);
    // The ground lies below as well, so the first contact tells whether the collider stayed with
    // the crate: had it gone, the ball would have met the ground first.
    EXPECT_EQ(CallsOf("Ball", "CollisionEnter")[0].other, "Crate") << "lands on the crate";
}

TEST_F(PhysicsRigidbodyTest, StaticColliderFollowsItsTransformWhenMoved) {
    GameObject* shelf = Box("Shelf", Vec3(0, 0, 0), Vec3(4, 0.2f, 4), false);
    GameObject* crate = Box("Crate", Vec3(0, 0.6f, 0), Vec3(1, 1, 1), true);
    Seconds(3);  // settles and falls asleep on the shelf
    ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
    // A sleeping body is not simulated, so pulling its support away has to wake it. Otherwise the
    // crate would hang at y = 0.6; awake, it falls about 1.3 m in the next half second.
    shelf->transform().SetPosition(Vec3(0, -5, 0));
    Seconds(0.5);
    EXPECT_LT(crate->transform().position().y, -0.5f) << "woken and falling";
    shelf->transform().SetPosition(Vec3(20, 0, 0));
    RaycastHit hit;
    Steps(1);
    ASSERT_TRUE(physics().Raycast(Vec3(20, 10, 0), Vec3(0, -1, 0), 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), shelf);
}

// Unmoved pieces are passed over cheaply; whatever moves a piece through its parents (a local
// move, a turn, a new scale, a new parent, a parent destroyed) is still followed.
TEST_F(PhysicsRigidbodyTest, StaticColliderFollowsEveryChangeOfItsParents) {
    GameObject* top = engine.CreateObject("Top");
    GameObject* middle = engine.CreateObject("Middle", &top->transform());
    GameObject* shelf = Box("Shelf", Vec3(0, 0, 0), Vec3(2, 0.2f, 2), false);
    // With false the shelf keeps its local placement instead of its world placement. Later, the
    // same argument lets the top be carried off by its new parent.
    shelf->transform().SetParent(&middle->transform(), false);
    GameObject* elsewhere = engine.CreateObject("Elsewhere");
    elsewhere->transform().SetPosition(Vec3(0, 0, 40));
    // True only if the first thing met is the shelf itself; a miss and another object both give
    // false.
    auto hitsShelfAt = [&](const Vec3& at) {
        RaycastHit hit;
        return physics().Raycast(at + Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit) &&
               &hit.collider->gameObject() == shelf;
    };
    // The shelf first stands still for two steps, so the changes below reach a piece that was not
    // moving.
    Steps(2);
    ASSERT_TRUE(hitsShelfAt(Vec3(0, 0, 0)));

    middle->transform().SetLocalPosition(Vec3(10, 0, 0));
    Steps(1);
    EXPECT_TRUE(hitsShelfAt(Vec3(10, 0, 0))) << "the parent moved";
    EXPECT_FALSE(hitsShelfAt(Vec3(0, 0, 0)));

    top->transform().Rotate(Vec3(0, 90, 0));  // (10, 0, 0) turns to (0, 0, -10)
    Steps(1);
    EXPECT_TRUE(hitsShelfAt(Vec3(0, 0, -10))) << "the grandparent turned";

    middle->transform().SetLocalScale(Vec3(3, 1, 3));  // the shelf grows to 6 m across
    Steps(1);
    // Before the change the shelf reached 1 m from its centre, now it reaches 3 m, so a ray 2.5 m
    // out can only hit the grown one.
    EXPECT_TRUE(hitsShelfAt(Vec3(2.5f, 0, -10))) << "the parent grew";

    // Taking the local placement below z = 40 moves the shelf from z = -10 to z = 30. Had the
    // world placement been kept, it would not have moved at all.
    top->transform().SetParent(&elsewhere->transform(), false);
    Steps(1);
    EXPECT_TRUE(hitsShelfAt(Vec3(0, 0, 30))) << "the top took a parent";

    engine.DestroyImmediate(elsewhere);
    Steps(1);
    EXPECT_FALSE(hitsShelfAt(Vec3(0, 0, 30))) << "destroyed with its parents";
}

// Pieces under one parent share its watch: one leaving (hidden, destroyed) must not stop the
// others from following the parent, and one shown again takes the parent's new placement.
TEST_F(PhysicsRigidbodyTest, StaticPiecesUnderOneParentFollowItWhileOthersComeAndGo) {
    GameObject* rack = engine.CreateObject("Rack");
    GameObject* left = Box("Left", Vec3(-3, 0, 0), Vec3(2, 0.2f, 2), false, &rack->transform());
    GameObject* right = Box("Right", Vec3(3, 0, 0), Vec3(2, 0.2f, 2), false, &rack->transform());
    Steps(2);
    ASSERT_EQ(HitFromAbove(physics(), Vec3(-3, 0, 0)), left);
    ASSERT_EQ(HitFromAbove(physics(), Vec3(3, 0, 0)), right);

    // Hidden before the rack moves, so the left piece misses that move and must pick up the new
    // placement when it is shown again.
    left->SetActive(false);
    rack->transform().SetPosition(Vec3(0, 0, 10));
    Steps(1);
    EXPECT_EQ(HitFromAbove(physics(), Vec3(3, 0, 10)), right)
        << "followed the rack with its neighbour hidden";
    // There is no ground in this test, so null proves that the collider left its old place instead
    // of being copied to the new one.
    EXPECT_EQ(HitFromAbove(physics(), Vec3(3, 0, 0)), nullptr);

    left->SetActive(true);
    Steps(1);
    EXPECT_EQ(HitFromAbove(physics(), Vec3(-3, 0, 10)), left)
        << "shown again where the rack took it";

    // The right piece is gone for good before the next move, unlike the hidden one earlier, and
    // the left piece must still be carried to z = 20.
    engine.DestroyImmediate(right);
    rack->transform().SetPosition(Vec3(0, 0, 20));
    Steps(1);
    EXPECT_EQ(HitFromAbove(physics(), Vec3(-3, 0, 20)), left)
        << "followed the rack with its neighbour gone";
    EXPECT_EQ(HitFromAbove(physics(), Vec3(-3, 0, 10)), nullptr);
}

// A kinematic body that stood still is not pushed again, yet a move of its transform (or of its
// parent's) puts it at the new place, and it is at rest once it stands still again.
TEST_F(PhysicsRigidbodyTest, KinematicBodyStandingStillFollowsItsNextMoveAndRestsAfter) {
    GameObject* cart = engine.CreateObject("Cart");
    GameObject* post = Box("Post", Vec3(0, 0, 0), Vec3(1, 1, 1), true);
    GameObject* rider = Box("Rider", Vec3(0, 0, 5), Vec3(1, 1, 1), true, &cart->transform());
    // Covers both ways a kinematic body can be moved: the post by its own transform, the rider
    // only through the cart, which has no body.
    for (GameObject* o : {post, rider}) {
        o->GetComponent<Rigidbody>()->isKinematic = true;
        o->GetComponent<Rigidbody>()->useGravity = false;
    }
    Seconds(1);
    ASSERT_EQ(HitFromAbove(physics(), Vec3(0, 0, 0)), post);
    ASSERT_EQ(HitFromAbove(physics(), Vec3(0, 0, 5)), rider);

    post->transform().SetPosition(Vec3(8, 0, 0));
    cart->transform().SetPosition(Vec3(-8, 0, 0));
    Steps(1);
    EXPECT_EQ(HitFromAbove(physics(), Vec3(8, 0, 0)), post) << "its own transform moved";
    EXPECT_EQ(HitFromAbove(physics(), Vec3(0, 0, 0)), nullptr);
    EXPECT_EQ(HitFromAbove(physics(), Vec3(-8, 0, 5)), rider) << "its parent moved";
    // Unlike a teleport, a moved kinematic body carries speed for that step. Only the direction
    // and a low bound are checked here.
    EXPECT_GT(post->GetComponent<Rigidbody>()->velocity().x, 1.0f) << "pushed with the move";

    Steps(2);
    // Compared with exactly zero: a body that stands still must lose the speed of its last move
    // entirely, not merely slow down.
    EXPECT_EQ(glm::length(post->GetComponent<Rigidbody>()->velocity()), 0.0f);
    EXPECT_EQ(glm::length(rider->GetComponent<Rigidbody>()->velocity()), 0.0f);
    EXPECT_EQ(post->transform().position(), Vec3(8, 0, 0));
}

TEST_F(PhysicsRigidbodyTest, BadValuesAreReportedAndLoseNothing) {
    Ground();
    GameObject* box = Box("Box", Vec3(0, 2, 0), Vec3(1, 1, 1), true);
    box->GetComponent<Rigidbody>()->mass = -3;
    GameObject* broken = Box("Broken", Vec3(5, 0.5f, 0), Vec3(-1, 1, 1), false);
    box->GetComponent<Rigidbody>()->AddForce(Vec3(std::nanf(""), 0, 0));
    // Adding the second body must still return a usable component, as its mass is written right
    // away. The duplicate is reported, and the object must go on being simulated.
    box->AddComponent<Rigidbody>()->mass = 1000;  // a second body on one object
    Seconds(2);
    std::string errors;
    // The log is taken once and joined, so each check below can search the same text and print all
    // of it on failure.
    for (const Log::Line& line : Log::TakeRecorded()) {
        if (line.level == Log::Level::Error) {
            errors += line.text + "\n";
        }
    }
    EXPECT_NE(errors.find("Rigidbody on 'Box': mass must be a positive number; using 1"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("BoxCollider on 'Broken': size must be finite and not negative"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Rigidbody.AddForce on 'Box'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Rigidbody on 'Box': the object already has a Rigidbody"),
              std::string::npos)
        << errors;
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f) << "still simulated, with mass 1";
    // A NaN force that got through would spread into the position, which the height check covers
    // only for y.
    EXPECT_TRUE(std::isfinite(box->transform().position().x));
    // The collider was refused for its negative size. Once it is corrected, a single step must
    // bring it into the world; the ground lies under the same ray, so the collider itself is
    // compared.
    broken->GetComponent<BoxCollider>()->SetSize(Vec3(1, 1, 1));
    Steps(1);
    RaycastHit hit;
    EXPECT_TRUE(physics().Raycast(Vec3(5, 5, 0), Vec3(0, -1, 0), 10, hit));
    EXPECT_EQ(hit.collider, broken->GetComponent<Collider>()) << "fixed values take effect";
}

TEST_F(PhysicsRigidbodyTest, HiddenBodyStopsAndShownAgainStartsFromItsTransform) {
    GameObject* ball = Box("Ball", Vec3(0, 50, 0), Vec3(1, 1, 1), true);
    Seconds(0.5);
    ball->SetActive(false);
    const float height = ball->transform().position().y;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(ball->transform().position().y, height);
    // While hidden the object has no Bullet body. Showing it again creates one at once, before any
    // step.
    EXPECT_EQ(ball->GetComponent<Rigidbody>()->bulletBody(), nullptr);
    ball->SetActive(true);
    EXPECT_NE(ball->GetComponent<Rigidbody>()->bulletBody(), nullptr);
    EXPECT_EQ(ball->GetComponent<Rigidbody>()->velocity(), Vec3(0, 0, 0));
    Steps(1);
    EXPECT_LT(ball->transform().position().y, height);
    // One step from rest falls about 0.004 m. With the nearly 5 m/s it had when hidden, it would
    // have dropped about 0.1 m.
    EXPECT_GT(ball->transform().position().y, height - 0.01f);
}

TEST_F(PhysicsRigidbodyTest, BodyTurnsAboutItsCentreOfMassNotItsOrigin) {
    GameObject* wheel = Box("Wheel", Vec3(0, 10, 0), Vec3(1, 1, 1), true);
    auto* rb = wheel->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    rb->centerOfMass = Vec3(1, 0, 0);
    // One step runs between setting the new centre of mass and starting the spin.
    Steps(1);
    rb->SetAngularVelocity(Vec3(0, glm::pi<float>(), 0));  // half a turn a second
    Seconds(1);
    // With no push and no gravity the centre of mass must stay at x = 1 while the origin circles
    // it at a radius of 1 m, from x = 0 to x = 2.
    EXPECT_NEAR(rb->worldCenterOfMass().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->worldCenterOfMass().z, 0.0f, 1e-3f);
    // After half a turn the origin sits on the far side of the centre of mass.
    EXPECT_NEAR(wheel->transform().position().x, 2.0f, 0.02f);
    EXPECT_NEAR(wheel->transform().position().z, 0.0f, 0.02f);
    // The Rigidbody's position means the object's origin, not the centre of mass, though the two
    // are 1 m apart here.
    EXPECT_NEAR(rb->position().x, wheel->transform().position().x, 1e-4f);
}

TEST_F(PhysicsRigidbodyTest, SceneFileBuildsBodiesAndCollidersFromTheirFields) {
    TempAssets assets;
    // The zone spans y = 1.5 to 4.5. The crate starts above it, its underside at 5.5, and comes to
    // rest below it, its top at 1.0, so it must enter and leave exactly once.
    assets.Write("scenes/Yard.json", R"({ "objects": [
        { "name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
        { "name": "Zone", "position": [0, 3, 0],
          "components": [ { "type": "SphereCollider", "radius": 1.5, "isTrigger": true } ] },
        { "name": "Crate", "position": [0, 6, 0],
          "components": [ { "type": "Rigidbody", "mass": 40, "drag": 0.1, "centerOfMass": [0, -0.2, 0] },
                          { "type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 2,
                            "center": [0, 0, 0] } ] }
    ] })");
    ASSERT_TRUE(engine.LoadScene("Yard"));
    GameObject* crate = engine.FindObject("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 40);
    EXPECT_EQ(rb->centerOfMass, Vec3(0, -0.2f, 0));
    // Recording starts before the first step, so no callback of the fall is missed.
    Record(crate);
    Seconds(3);
    EXPECT_EQ(CountOf("Crate", "TriggerEnter"), 1) << "fell through the zone";
    EXPECT_EQ(CountOf("Crate", "TriggerExit"), 1);
    ASSERT_EQ(CountOf("Crate", "CollisionEnter"), 1);
    EXPECT_TRUE(CallsOf("Crate", "CollisionEnter")[0].collision.gameObject->CompareTag("Ground"));
    // Direction 2 lays the capsule along Z, so it rests at its radius of 0.5. Had the field been
    // ignored and the capsule stood upright, its centre would be at half its height, 1.5.
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "a capsule lying along Z";
}

}  // namespace
}  // namespace lockhaul::testing
