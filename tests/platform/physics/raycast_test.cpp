/*
 * Casts rays and overlap spheres into Bullet scenes and compares the answers with objects,
 * distances and normals worked out by hand, or with a slower search. Most tests share one fixed
 * scene, which SetUp builds anew for each of them, and query it without running a simulation step
 * of their own. The crowd test starts from the base fixture instead, steps the world, and repeats
 * each ray object by object straight on the Bullet world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "physics_fixture.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collision_object_tag.hpp"

namespace lockhaul::testing {
namespace {

// Ground (top at y = 0), a crate on it at x = 5 (top at y = 1), a trigger zone over x = -5,
// and a truck body with a child box, over x = 10.
class PhysicsRaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = Ground();
        crate = Box("Crate", Vec3(5, 0.5f, 0), Vec3(1, 1, 1), false);
        zone = Zone("Zone", Vec3(-5, 1, 0), Vec3(2, 2, 2));
        truck = engine.CreateObject("Truck");
        truck->transform().SetPosition(Vec3(10, 3, 0));
        auto* rb = truck->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        // The cab gets no body of its own, so its collider belongs to the truck's Rigidbody one
        // level up. The position is in world space: the box spans y = 3 to 4 whatever the truck's
        // own height.
        cab = Box("Cab", Vec3(10, 3.5f, 0), Vec3(2, 1, 2), false, &truck->transform());
    }
    GameObject* ground = nullptr;
    GameObject* crate = nullptr;
    GameObject* zone = nullptr;
    GameObject* truck = nullptr;
    GameObject* cab = nullptr;
};

// One row of the ray table. When `hits` is false the test returns early, so `object`, `distance`
// and `normal` are mere fillers in those rows.
struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    bool hits;
    const char* object;  // expected collider's object
    float distance;
    Vec3 normal;
    // GoogleTest finds this through argument-dependent lookup and prints the row's name on failure
    // instead of its raw bytes.
    friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RayTableTest : public PhysicsRaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTableTest, FindsTheNearestColliderAtTheRightDistance) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    ASSERT_EQ(physics().Raycast(c.origin, c.direction, c.maxDistance, hit), c.hits);
    if (!c.hits) {
        return;
    }
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject().name(), c.object);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // Measured from the point itself, so the distance must be in metres and not in multiples of
    // the direction: for the direction of length 7 both values still have to be 10.
    EXPECT_NEAR(glm::length(hit.point - c.origin), c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
const Vec3 kDown(0, -1, 0);
const Vec3 kUp(0, 1, 0);

// Distances follow from the scene: the crate's top at y = 1 is 9 below a start at y = 10, its side
// at x = 4.5 is 4.5 from x = 0, and the cab's top at y = 4 gives 6. A length of 9.5 stops half a
// metre above the ground. Zero or NaN directions and a negative length must count as a miss. The
// names become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Physics, RayTableTest,
    ::testing::Values(
        RayCase{"StraightDown", Vec3(0, 10, 0), kDown, 100, true, "Ground", 10, kUp},
        RayCase{"UnnormalisedDirection", Vec3(0, 10, 0), Vec3(0, -7, 0), 100, true, "Ground", 10,
                kUp},
        RayCase{"TooShort", Vec3(0, 10, 0), kDown, 9.5f, false, "", 0, kUp},
        RayCase{"OntoTheCrate", Vec3(5, 10, 0), kDown, 100, true, "Crate", 9, kUp},
        RayCase{"SideOfTheCrate", Vec3(0, 0.5f, 0), Vec3(1, 0, 0), 100, true, "Crate", 4.5f,
                Vec3(-1, 0, 0)},
        RayCase{"ThroughTheTrigger", Vec3(-5, 10, 0), kDown, 100, true, "Ground", 10, kUp},
        RayCase{"ChildOfABody", Vec3(10, 10, 0), kDown, 100, true, "Cab", 6, kUp},
        RayCase{"InfiniteDistance", Vec3(0, 10, 0), kDown, kInf, true, "Ground", 10, kUp},
        RayCase{"Upwards", Vec3(0, 10, 0), kUp, 100, false, "", 0, kUp},
        RayCase{"ZeroDirection", Vec3(0, 10, 0), Vec3(0, 0, 0), 100, false, "", 0, kUp},
        RayCase{"NotANumber", Vec3(0, 10, 0), Vec3(std::nanf(""), -1, 0), 100, false, "", 0, kUp},
        RayCase{"NegativeDistance", Vec3(0, 10, 0), kDown, -5, false, "", 0, kUp}),
    [](const ::testing::TestParamInfo<RayCase>& row) { return std::string(row.param.name); });

// The zone reaches up to y = 2, hence 8 from y = 10. Ignoring the truck must also drop the cab, a
// child, so that ray goes on to the ground; without the filter the same ray reports the truck's
// body.
TEST_F(PhysicsRaycastTest, FilterCanHitTriggersOrSkipAnObjectAndItsChildren) {
    RaycastHit hit;
    QueryFilter triggers;
    triggers.hitTriggers = true;
    ASSERT_TRUE(physics().Raycast(Vec3(-5, 10, 0), kDown, 100, hit, triggers));
    EXPECT_EQ(&hit.collider->gameObject(), zone);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    QueryFilter skipTruck;
    skipTruck.ignore = truck;
    ASSERT_TRUE(physics().Raycast(Vec3(10, 10, 0), kDown, 100, hit, skipTruck));
    EXPECT_EQ(&hit.collider->gameObject(), ground);
    ASSERT_TRUE(physics().Raycast(Vec3(10, 10, 0), kDown, 100, hit));
    EXPECT_EQ(hit.rigidbody, truck->GetComponent<Rigidbody>());
}

// A crowd of boxes and balls, turned every way, some on kinematic bodies, and long rays through
// it every way: each finds the nearest hit that trying in turn every object whose box it
// crosses finds, though it walks the broadphase trees (built again once the crowd settled) and
// stops looking past the nearest hit so far.
TEST_F(PhysicsTest, RaysFindTheNearestHitOfAllTheObjects) {
    // A fixed seed makes the crowd repeat from run to run with one toolchain. Another standard
    // library or argument evaluation order may give other pieces, so the checks below rely on no
    // particular layout.
    std::mt19937 dice(17);
    std::uniform_real_distribution<float> across(-40, 40);
    std::uniform_real_distribution<float> up(0, 8);
    std::uniform_real_distribution<float> extent(0.2f, 4);
    std::uniform_real_distribution<float> angle(0, 180);
    for (int i = 0; i < 160; ++i) {
        GameObject* object = engine.CreateObject("Piece" + std::to_string(i));
        object->transform().SetPosition(Vec3(across(dice), up(dice), across(dice)));
        object->transform().SetRotation(QuatFromEuler(Vec3(angle(dice), angle(dice), 0)));
        if (i % 5 == 0) {
            object->AddComponent<Rigidbody>()->isKinematic = true;
        }
        if (i % 3 == 0) {
            object->AddComponent<SphereCollider>()->SetRadius(extent(dice) * 0.5f);
        } else {
            object->AddComponent<BoxCollider>()->SetSize(Vec3(extent(dice), extent(dice), 1));
        }
    }
    // Long enough for Bullet to have taken the static pieces into its tree of resting objects
    // and for that tree to have been built again from the top.
    Steps(6);
    btCollisionWorld& world = *physics().world();
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 from(across(dice), up(dice), across(dice));
        const Vec3 direction = Vec3(across(dice), up(dice), across(dice)) - from;
        const float length = glm::length(direction);
        // The same end as the query works out, so that both cast the very same ray.
        const Vec3 to = from + direction / length * length;
        SCOPED_TRACE(i);
        RaycastHit hit;
        const bool ours = physics().Raycast(from, direction, length, hit);
        // Every object whose broadphase box the ray crosses, tried in turn, without the trees.
        btCollisionWorld::ClosestRayResultCallback bullet(ToBullet(from), ToBullet(to));
        const btTransform fromPlace(btQuaternion::getIdentity(), ToBullet(from));
        const btTransform toPlace(btQuaternion::getIdentity(), ToBullet(to));
        const btVector3 unit = ToBullet(direction / length);
        // Input for Bullet's slab test. The sign picks which bound of an axis is met first: a unit
        // x of -0.5 gives inverse -2 and sign 1, so the maximum comes first. A zero component gets
        // a large finite number, as infinity times zero would be NaN.
        btVector3 inverse;
        unsigned int signs[3];
        for (int axis = 0; axis < 3; ++axis) {
            inverse[axis] = unit[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[axis];
            signs[axis] = inverse[axis] < 0 ? 1 : 0;
        }
        for (int k = 0; k < world.getNumCollisionObjects(); ++k) {
            btCollisionObject* object = world.getCollisionObjectArray()[k];
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
            btScalar enter = 1;
            // The inverse comes from a unit vector, so the limits 0 and `length` are in metres.
            // `enter` is only an output here.
            if (btRayAabb2(ToBullet(from), inverse, signs, bounds, enter, 0, length)) {
                btCollisionWorld::rayTestSingle(fromPlace, toPlace, object,
                                                object->getCollisionShape(),
                                                object->getWorldTransform(), bullet);
            }
        }
        ASSERT_EQ(ours, bullet.hasHit());
        if (!ours) {
            continue;
        }
        ++hits;
        EXPECT_NEAR(hit.distance, bullet.m_closestHitFraction * length, 1e-5f);
        // A static piece has no Rigidbody, so `body` is null and the user index must not mark a
        // body. For kinematic pieces the very same Bullet object must have been found.
        const btCollisionObject* body = hit.rigidbody ? hit.rigidbody->bulletBody() : nullptr;
        EXPECT_EQ(body != nullptr, bullet.m_collisionObject->getUserIndex() == kBodyObject);
        if (body) {
            EXPECT_EQ(body, bullet.m_collisionObject);
        }
    }
    // Without this floor the test could pass on rays that all miss, where nothing but the
    // agreement on a miss is compared.
    EXPECT_GT(hits, 100) << "the crowd stands in the way of many of them";
}

// No step runs between creating the box and casting the ray. Its top is at y = 5.5, hence 4.5;
// were it not seen yet, the ray would report the ground at 10.
TEST_F(PhysicsRaycastTest, SeesBodiesAddedSinceTheLastStep) {
    Box("Late", Vec3(0, 5, 0), Vec3(1, 1, 1), false);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(0, 10, 0), kDown, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Late");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

// The first sphere is 0.2 from both the ground and the crate's side at x = 4.5, within its radius
// of 0.5. The one at y = 1.5 stays clear of the ground and lies in the zone, so only the trigger
// filter decides whether it finds anything.
TEST_F(PhysicsRaycastTest, OverlapSphereListsEachTouchingColliderOnce) {
    // Whole lists of names are compared, so a duplicate or a changed order fails as well as a
    // missing collider.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) {
            out.push_back(c->gameObject().name());
        }
        return out;
    };
    EXPECT_EQ(names(physics().OverlapSphere(Vec3(4.3f, 0.2f, 0), 0.5f)),
              (std::vector<std::string>{"Ground", "Crate"}));
    EXPECT_EQ(names(physics().OverlapSphere(Vec3(5, 3, 0), 0.5f)), std::vector<std::string>{});
    QueryFilter triggers;
    triggers.hitTriggers = true;
    EXPECT_EQ(names(physics().OverlapSphere(Vec3(-5, 1.5f, 0), 0.5f)), std::vector<std::string>{});
    EXPECT_EQ(names(physics().OverlapSphere(Vec3(-5, 1.5f, 0), 0.5f, triggers)),
              std::vector<std::string>{"Zone"});
    EXPECT_EQ(names(physics().OverlapSphere(Vec3(10, 3.5f, 0), 0.5f)),
              std::vector<std::string>{"Cab"});
    // The centre lies on the ground's surface, so the empty result comes from the negative radius
    // and not from the place.
    EXPECT_TRUE(physics().OverlapSphere(Vec3(0, 0, 0), -1).empty());
}

}  // namespace
}  // namespace lockhaul::testing
