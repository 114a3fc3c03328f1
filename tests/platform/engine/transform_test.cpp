/*
 * Checks that a transform's world values stay right when it or an ancestor changes. ChainMatrix
 * and ChainRotation recompute the expected values from local values up the parent chain, and
 * ExpectWorldFromChain compares them with what the transform reports. The fixture builds a chain
 * of root, middle and leaf plus a separate parent, all owned by its Engine. Tests read the leaf
 * before changing anything, since a stale stored value can only show if one was stored first.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

// The world matrix worked out from scratch along the chain of parents, for comparing with what
// the transform keeps between changes.
Mat4 ChainMatrix(const Transform& t) {
    // Read from right to left: a point is scaled, then turned, then moved. The parent's matrix
    // goes on the left of this product for the same reason.
    const Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) *
                       glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1.0f), t.localScale());
    return t.parent() ? ChainMatrix(*t.parent()) * local : local;
}

// Multiplies local rotations alone and leaves scale out, because a matrix with uneven scale above
// a turned child is skewed and no longer holds a plain rotation. Normalizing at each level keeps
// rounding from building up.
Quat ChainRotation(const Transform& t) {
    return t.parent() ? glm::normalize(ChainRotation(*t.parent()) * t.localRotation())
                      : t.localRotation();
}

// Reads every world value, so that whatever the transform keeps is up to date before a change.
void ReadAll(const Transform& t) {
    (void)t.position();
    (void)t.rotation();
    (void)t.InverseTransformPoint(Vec3(1, 2, 3));
}

void ExpectWorldFromChain(const Transform& t, const char* after) {
    SCOPED_TRACE(after);
    const Mat4 expected = ChainMatrix(t);
    const Mat4 actual = t.localToWorldMatrix();
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(actual[c], expected[c], 1e-4f))) << "column " << c;
    }
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.position(), Vec3(expected[3]), 1e-4f)));
    // A quaternion and its negative are the same rotation, so the dot product may be near 1 or
    // near -1; its absolute value accepts both.
    EXPECT_GT(std::abs(glm::dot(t.rotation(), ChainRotation(t))), 1 - 1e-5f);
    const Vec3 world(4, -1, 7);
    // Undoes the expected matrix on an arbitrary point, which checks the world-to-local direction
    // apart from the matrix compared above.
    const Vec3 local = Vec3(glm::inverse(expected) * Vec4(world, 1));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.InverseTransformPoint(world), local, 1e-3f)));
}

class TransformCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEcho(false);
        root = &engine.CreateObject("Root")->transform();
        middle = &engine.CreateObject("Middle", root)->transform();
        leaf = &engine.CreateObject("Leaf", middle)->transform();
        other = &engine.CreateObject("Other")->transform();
        // Turns, offsets and a scale sit on different levels, so a wrong order of multiplication
        // or a skipped level changes the leaf's result.
        root->SetLocalPosition(Vec3(10, 0, 0));
        root->SetLocalEulerAngles(Vec3(0, 90, 0));
        middle->SetLocalPosition(Vec3(0, 2, 5));
        middle->SetLocalScale(Vec3(2, 2, 2));
        leaf->SetLocalPosition(Vec3(1, 0, 0));
        leaf->SetLocalEulerAngles(Vec3(10, 20, 30));
        other->SetLocalPosition(Vec3(-3, 1, 4));
        other->SetLocalEulerAngles(Vec3(0, -45, 0));
    }
    void TearDown() override { Log::SetEcho(true); }

    Engine engine;
    Transform* root = nullptr;
    Transform* middle = nullptr;
    Transform* leaf = nullptr;
    Transform* other = nullptr;
};

// Each change is made after every world value of the leaf was read, so a value kept from before
// the change shows up as a wrong leaf.
TEST_F(TransformCacheTest, LeafFollowsEveryChangeAboveIt) {
    ReadAll(*leaf);
    ExpectWorldFromChain(*leaf, "first read");
    struct Change {
        const char* name;
        void (*apply)(TransformCacheTest&);
    };
    // The changes build on each other and their order matters: moving the old parent tests
    // something only after middle has been under it and was detached. The lambdas capture nothing,
    // so they convert to plain function pointers and get the fixture as an argument.
    const Change changes[] = {
        {"root moved", [](TransformCacheTest& t) { t.root->SetPosition(Vec3(-5, 3, 1)); }},
        {"root turned", [](TransformCacheTest& t) { t.root->Rotate(Vec3(0, 30, 0)); }},
        {"root scaled", [](TransformCacheTest& t) { t.root->SetLocalScale(Vec3(1, 3, 1)); }},
        {"middle turned about an axis",
         [](TransformCacheTest& t) { t.middle->RotateAround(Vec3(1, 0, 0), 40); }},
        {"middle translated", [](TransformCacheTest& t) { t.middle->Translate(Vec3(0, 0, 2)); }},
        {"middle looks at a point",
         [](TransformCacheTest& t) { t.middle->LookAt(Vec3(50, 0, 50)); }},
        {"leaf's world rotation set",
         [](TransformCacheTest& t) { t.leaf->SetRotation(QuatFromEuler(Vec3(0, 0, 90))); }},
        {"middle moved under another parent, local kept",
         [](TransformCacheTest& t) { t.middle->SetParent(t.other, false); }},
        {"the new parent moved",
         [](TransformCacheTest& t) { t.other->SetPosition(Vec3(0, 9, 0)); }},
        {"middle detached", [](TransformCacheTest& t) { t.middle->Detach(); }},
        {"the old parent moved after the detach",
         [](TransformCacheTest& t) { t.other->SetPosition(Vec3(8, 8, 8)); }},
        {"middle back under root, world kept",
         [](TransformCacheTest& t) { t.middle->SetParent(t.root, true); }},
        {"root moved again", [](TransformCacheTest& t) { t.root->SetPosition(Vec3(1, 1, 1)); }},
    };
    for (const Change& change : changes) {
        ReadAll(*leaf);
        change.apply(*this);
        ExpectWorldFromChain(*leaf, change.name);
        // Middle is checked as well, since it is the changed transform in several cases and the
        // parent the leaf depends on.
        ExpectWorldFromChain(*middle, change.name);
    }
}

TEST_F(TransformCacheTest, ReparentingKeepsTheWorldPlacementWhenAsked) {
    ReadAll(*leaf);
    const Vec3 position = leaf->position();
    const Quat rotation = leaf->rotation();
    const Vec3 scale = leaf->lossyScale();
    // The leaf gets a world scale of 2 from middle, and the new parent is never scaled, so keeping
    // the world placement means the leaf's local scale must take over that factor.
    leaf->SetParent(other, true);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(leaf->position(), position, 1e-4f)));
    EXPECT_GT(std::abs(glm::dot(leaf->rotation(), rotation)), 1 - 1e-5f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(leaf->lossyScale(), scale, 1e-4f)));
    ExpectWorldFromChain(*leaf, "under the other parent");
}

}  // namespace
}  // namespace lockhaul
