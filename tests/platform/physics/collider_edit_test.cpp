/*
 * Changes colliders and transforms that are already in the physics world and checks by raycast
 * that the next step uses the new shape. Each table row holds an edit and the ray distances
 * expected after it; the parameterized tests build the objects, step until they are settled,
 * probe, apply the edit, step once and probe again. Rays start at y = 10 and point straight down,
 * so a distance is 10 minus the height of the surface hit, and 0 stands for no hit. Edits go
 * through setters, through registered fields as loading does, or through the transforms of a
 * body's children.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "physics_fixture.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/capsule_collider.hpp"

namespace lockhaul::testing {
namespace {

// Sets a field as a scene file or the driver does.
std::string SetField(Component& component, const char* name, const Json& value) {
    // The fields set here refer to no other object, so any attempt to resolve a reference is
    // answered with an error.
    struct NoRefs : LoadContext {
        GameObject* ResolveObject(std::string_view, std::string& error) override {
            error = "no refs";
            return nullptr;
        }
    } context;
    // The lookup uses the component's own type name, so a box's size field is found even through a
    // Collider reference.
    const FieldInfo* field = Registry::Find(component.typeName())->FindField(name);
    EXPECT_NE(field, nullptr) << name;
    // Returns the setter's error text, which is empty on success. The expectation above does not
    // end the function, so a null field still has to be handled here.
    return field ? field->set(&component, value, context) : "no field";
}

// A collider at the origin that has sat in the world for a few steps, then one value set: the
// next step's world has it, as a ray coming straight down from 10 m up finds it.
struct EditCase {
    const char* name;
    bool onBody;  // on a kinematic Rigidbody, not a static piece
    std::function<Collider*(GameObject&)> make;
    std::function<void(Collider&)> edit;
    float before;  // distance the ray goes before the edit, or 0 for no hit
    float after;
    // GoogleTest finds this function by argument lookup and prints the case's name in failure
    // messages in place of the struct's raw bytes.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

BoxCollider* UnitBox(GameObject& object) {
    return object.AddComponent<BoxCollider>();
}

CapsuleCollider* UprightCapsule(GameObject& object) {
    return object.AddComponent<CapsuleCollider>();  // radius 0.5, 2 m tall, along Y
}

// The cast is unchecked, so a case may use this only if its make function created a BoxCollider.
// The same goes for the capsule cast below.
BoxCollider& AsBox(Collider& c) {
    return static_cast<BoxCollider&>(c);
}

CapsuleCollider& AsCapsule(Collider& c) {
    return static_cast<CapsuleCollider&>(c);
}

class ColliderEditTest : public PhysicsTest, public ::testing::WithParamInterface<EditCase> {
protected:
    // The ray is 20 m long and ends at y = -10. A unit box at the origin has its top at 0.5, which
    // gives 9.5.
    float Probe() {
        RaycastHit hit;
        return physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit) ? hit.distance : 0;
    }
};

TEST_P(ColliderEditTest, AValueSetOnASettledColliderShowsAtTheNextStep) {
    const EditCase& c = GetParam();
    GameObject* object = engine.CreateObject("Piece");
    if (c.onBody) {
        // Kinematic keeps the body from falling during the steps, so it is still at the origin
        // when probed.
        object->AddComponent<Rigidbody>()->isKinematic = true;
    }
    Collider* collider = c.make(*object);
    // Settling first makes the edit act on a collider the world already holds; without these steps
    // the test would only show that a new collider is added with its current values.
    Steps(3);
    EXPECT_NEAR(Probe(), c.before, 1e-3f);
    c.edit(*collider);
    Steps(1);
    EXPECT_NEAR(Probe(), c.after, 1e-3f);
    // Fails on any recorded line, so an edit that works but logs something is caught too.
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

// The capsule rows follow from its top height. Upright and 2 m tall, the top is at 1, giving 9.0;
// height 3 puts it at 1.5, giving 8.5. Radius 1.5 needs more than the 2 m height, so the shape is
// 3 m across and also gives 8.5. Direction 0 lays it along X, where the radius of 0.5 sets the top
// and gives 9.5. The function at the end names each test after its row, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderEditTest,
    ::testing::Values(EditCase{"BoxSize", false, UnitBox,
                               [](Collider& c) {
                                   // A box 3 m tall around the origin has its top at 1.5, so the
                                   // ray goes 8.5.
                                   AsBox(c).SetSize({1, 3, 1});
                               },
                               9.5f, 8.5f},
                      EditCase{"BoxCenter", false, UnitBox,
                               [](Collider& c) {
                                   // The size stays the same, but moving the centre up 1 m also
                                   // puts the top at 1.5.
                                   c.SetCenter({0, 1, 0});
                               },
                               9.5f, 8.5f},
                      EditCase{"BecomesATrigger", false, UnitBox,
                               [](Collider& c) { c.SetTrigger(true); }, 9.5f, 0},
                      EditCase{"StopsBeingATrigger", false,
                               [](GameObject& o) {
                                   BoxCollider* box = UnitBox(o);
                                   // Set before the first step, so the collider enters the world
                                   // as a trigger and the ray passes through it until the edit.
                                   box->SetTrigger(true);
                                   return box;
                               },
                               [](Collider& c) { c.SetTrigger(false); }, 0, 9.5f},
                      EditCase{"SphereRadius", false,
                               [](GameObject& o) { return o.AddComponent<SphereCollider>(); },
                               [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(1.5f); },
                               9.5f, 8.5f},
                      EditCase{"CapsuleHeight", false, UprightCapsule,
                               [](Collider& c) { AsCapsule(c).SetHeight(3); }, 9.0f, 8.5f},
                      EditCase{"CapsuleRadius", false, UprightCapsule,
                               [](Collider& c) { AsCapsule(c).SetRadius(1.5f); }, 9.0f, 8.5f},
                      EditCase{"CapsuleDirection", false, UprightCapsule,
                               [](Collider& c) { AsCapsule(c).SetDirection(0); }, 9.0f, 9.5f},
                      EditCase{"SizeFieldAsAFileSetsIt", false, UnitBox,
                               [](Collider& c) {
                                   EXPECT_EQ(SetField(c, "size", Json::array({1, 3, 1})), "");
                               },
                               9.5f, 8.5f},
                      EditCase{"TriggerFieldAsAFileSetsIt", false, UnitBox,
                               [](Collider& c) { EXPECT_EQ(SetField(c, "isTrigger", true), ""); },
                               9.5f, 0},
                      // A bad value is refused whole: no part of it lands in the field.
                      EditCase{"BadSizeFieldLeavesTheSize", false, UnitBox,
                               [](Collider& c) {
                                   // Two good numbers come before the bad one, so a setter that
                                   // stored values while parsing would have changed the height to
                                   // 3 by the time it failed.
                                   EXPECT_NE(SetField(c, "size", Json::array({1, 3, "tall"})), "");
                                   EXPECT_EQ(AsBox(c).size(), Vec3(1, 1, 1));
                               },
                               9.5f, 9.5f},
                      EditCase{"SizeOnABody", true, UnitBox,
                               [](Collider& c) {
                                   // The same numbers as for a static box: being part of a body
                                   // must not change when or how the edit arrives.
                                   AsBox(c).SetSize({1, 3, 1});
                               },
                               9.5f, 8.5f},
                      EditCase{"CenterOnABody", true, UnitBox,
                               [](Collider& c) {
                                   c.SetCenter({0, 1, 0});
                               },
                               9.5f, 8.5f}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

// A kinematic body at the origin with a box of its own and a child box at x = 3 (which has a
// child of its own 2 m above it), settled; then one transform on it changed: the next step's
// body has the new shape, as rays coming straight down from 10 m up find it.
struct BodyEditCase {
    const char* name;
    std::function<void(Transform& body, Transform& child, Transform& grandchild)> edit;
    float overBody;        // ray distance at x = 0
    float overChild;       // at x = 3
    float overGrandchild;  // at x = 3, z = 3
    friend void PrintTo(const BodyEditCase& c, std::ostream* os) { *os << c.name; }
};

// Probes three columns in one scene, so an edit that fails to reach a descendant, or reaches a
// part it should not, shows in its own distance.
class BodyEditTest : public PhysicsTest, public ::testing::WithParamInterface<BodyEditCase> {
protected:
    float Probe(float x, float z) {
        RaycastHit hit;
        return physics().Raycast(Vec3(x, 10, z), Vec3(0, -1, 0), 20, hit) ? hit.distance : 0;
    }
};

TEST_P(BodyEditTest, APlacementOrScaleChangedOnABodyShowsAtTheNextStep) {
    const BodyEditCase& c = GetParam();
    GameObject* body = engine.CreateObject("Body");
    body->AddComponent<Rigidbody>()->isKinematic = true;
    body->AddComponent<BoxCollider>();
    GameObject* child = engine.CreateObject("Child", &body->transform());
    // The child has a collider but no Rigidbody of its own, so it belongs to the parent's body.
    child->transform().SetLocalPosition(Vec3(3, 0, 0));
    child->AddComponent<BoxCollider>();
    GameObject* grandchild = engine.CreateObject("Grandchild", &child->transform());
    // The offset is relative to the child, which puts this box at x = 3, z = 3 in the world, clear
    // of the other two rays.
    grandchild->transform().SetLocalPosition(Vec3(0, 0, 3));
    grandchild->AddComponent<BoxCollider>();
    Steps(3);
    // These are assertions because the distances after the edit prove nothing if the scene did not
    // start with all three tops at 0.5.
    ASSERT_NEAR(Probe(0, 0), 9.5f, 1e-3f);
    ASSERT_NEAR(Probe(3, 0), 9.5f, 1e-3f);
    ASSERT_NEAR(Probe(3, 3), 9.5f, 1e-3f);
    c.edit(body->transform(), child->transform(), grandchild->transform());
    Steps(1);
    EXPECT_NEAR(Probe(0, 0), c.overBody, 1e-3f);
    EXPECT_NEAR(Probe(3, 0), c.overChild, 1e-3f);
    EXPECT_NEAR(Probe(3, 3), c.overGrandchild, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, BodyEditTest,
    ::testing::Values(BodyEditCase{"ChildRaised",
                                   [](Transform&, Transform& child, Transform&) {
                                       // The grandchild rides along: both tops rise from 0.5 to
                                       // 1.5, and the body's own box stays.
                                       child.SetLocalPosition(Vec3(3, 1, 0));
                                   },
                                   9.5f, 8.5f, 8.5f},
                      BodyEditCase{"GrandchildRaised",
                                   [](Transform&, Transform&, Transform& grandchild) {
                                       // Only the lowest level moves, so the change has to be
                                       // noticed two levels below the Rigidbody.
                                       grandchild.SetLocalPosition(Vec3(0, 1, 3));
                                   },
                                   9.5f, 9.5f, 8.5f},
                      BodyEditCase{"ChildTaller",
                                   [](Transform&, Transform& child, Transform&) {
                                       // The grandchild inherits the scale. Its local y is 0, so
                                       // it stays at the same height and just grows to a top of
                                       // 1.5.
                                       child.SetLocalScale(Vec3(1, 3, 1));
                                   },
                                   9.5f, 8.5f, 8.5f},
                      BodyEditCase{"BodyTaller",
                                   [](Transform& body, Transform&, Transform&) {
                                       // Scale on the body itself reaches all three boxes in the
                                       // same way.
                                       body.SetLocalScale(Vec3(1, 3, 1));
                                   },
                                   8.5f, 8.5f, 8.5f}),
    [](const ::testing::TestParamInfo<BodyEditCase>& param) {
        return std::string(param.param.name);
    });

// A collider set and then destroyed before the step leaves nothing behind for the step to read.
TEST_F(PhysicsTest, AColliderSetAndThenDestroyedBeforeTheStepIsGone) {
    GameObject* object = engine.CreateObject("Piece");
    auto* box = object->AddComponent<BoxCollider>();
    Steps(2);
    // The edit and the destruction come with no step between them, so the next step meets a change
    // whose collider no longer exists.
    box->SetSize({1, 3, 1});
    engine.DestroyImmediate(object);
    Steps(2);
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit));
}

}  // namespace
}  // namespace lockhaul::testing
