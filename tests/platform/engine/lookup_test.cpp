/*
 * Exercises how the engine finds objects and components and how transforms place them. The lookup
 * tests build small hierarchies in a fresh Engine, then change activity, tags or components and
 * ask again, so an answer left over from before a change fails the check. Lookups by tag, name and
 * type skip what is hidden by itself or by a parent, while a path lookup still reaches it. The
 * transform tests compare world with local placement, check turning directions and try to close a
 * parent loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

class Marker : public Component {};
class OtherMarker : public Marker {};

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
    Engine engine;
};

TEST_F(LookupTest, FirstActiveObjectOfATagInCreationOrder) {
    GameObject* a = engine.CreateObject("A");
    GameObject* b = engine.CreateObject("B");
    a->SetTag("Player");
    b->SetTag("Player");
    EXPECT_EQ(engine.FindWithTag("Player"), a);
    // An inactive match is passed over but keeps its place: once active again, a comes before b as
    // it did at first.
    a->SetActive(false);
    EXPECT_EQ(engine.FindWithTag("Player"), b);
    a->SetActive(true);
    EXPECT_EQ(engine.FindWithTag("Player"), a);
    a->SetTag("Untagged");
    EXPECT_EQ(engine.FindWithTag("Player"), b);
    // With a retagged and b destroyed nothing carries the tag, and the answer is null, not a stale
    // pointer.
    engine.DestroyImmediate(b);
    EXPECT_EQ(engine.FindWithTag("Player"), nullptr);
}

TEST_F(LookupTest, ChildrenOfAHiddenParentAreNotFound) {
    GameObject* parent = engine.CreateObject("P");
    GameObject* child = engine.CreateObject("Target", &parent->transform());
    child->SetTag("CarArrowTarget");
    child->AddComponent<Marker>();
    EXPECT_EQ(engine.FindWithTag("CarArrowTarget"), child);
    EXPECT_EQ(engine.FindObject("Target"), child);
    EXPECT_NE(engine.FindObjectOfType<Marker>(), nullptr);
    // Only the parent is switched off, so the child is hidden through its ancestor and not by a
    // call on itself.
    parent->SetActive(false);
    EXPECT_EQ(engine.FindWithTag("CarArrowTarget"), nullptr);
    EXPECT_EQ(engine.FindObject("Target"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(engine.FindByPath("P/Target"), child) << "paths reach inactive objects";
}

TEST_F(LookupTest, TypeLookupSeesDerivedTypesToo) {
    engine.CreateObject("A")->AddComponent<OtherMarker>();
    EXPECT_NE(engine.FindObjectOfType<Marker>(), nullptr);
    EXPECT_NE(engine.FindObjectOfType<OtherMarker>(), nullptr);
    // One OtherMarker answers for both types but is listed once.
    EXPECT_EQ(engine.FindObjectsOfType<Marker>().size(), 1u);
}

// All components of a type and its subtypes: objects in creation order, each object's
// components in their own order; hidden objects and destroyed components left out.
TEST_F(LookupTest, AllOfATypeComeInTheOrderOfTheActiveComponents) {
    GameObject* first = engine.CreateObject("First");
    GameObject* hidden = engine.CreateObject("Hidden");
    GameObject* second = engine.CreateObject("Second");
    Marker* a = second->AddComponent<Marker>();
    OtherMarker* b = first->AddComponent<OtherMarker>();  // added later, to an older object
    Marker* c = first->AddComponent<Marker>();
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    OtherMarker* d = second->AddComponent<OtherMarker>();
    Marker* doomed = engine.CreateObject("Third")->AddComponent<Marker>();
    engine.DestroyImmediate(doomed);

    // First's components (b, c) come before Second's (a, d) although a was added before b: the age
    // of the object decides, then the order within it.
    EXPECT_EQ(engine.FindObjectsOfType<Marker>(), (std::vector<Marker*>{b, c, a, d}));
    EXPECT_EQ(engine.FindObjectsOfType<OtherMarker>(), (std::vector<OtherMarker*>{b, d}));
    hidden->SetActive(true);
    // The hidden object's marker returns, making b, c, that one, a and d; the destroyed one stays
    // out.
    EXPECT_EQ(engine.FindObjectsOfType<Marker>().size(), 5u);
}

// The lists asked for every frame are kept between asks: each kind of change shows in the next.
TEST_F(LookupTest, AllOfATypeFollowEachChangeMadeAfterAnAsk) {
    GameObject* first = engine.CreateObject("First");
    Marker* a = first->AddComponent<Marker>();
    GameObject* parent = engine.CreateObject("Parent");
    Marker* b = engine.CreateObject("Child", &parent->transform())->AddComponent<Marker>();
    std::vector<Marker*> kept;  // reused, as a per-frame caller does
    // The same vector is filled on each ask and a copy returned. The exact comparisons below hold
    // only if old contents are replaced, not appended to.
    const auto markers = [&] {
        engine.FindObjectsOfType(kept);
        return kept;
    };
    ASSERT_EQ(markers(), (std::vector<Marker*>{a, b}));
    // An ask that finds nothing comes before the first OtherMarker exists, so an empty answer must
    // also be renewed once c is added.
    EXPECT_TRUE(engine.FindObjectsOfType<OtherMarker>().empty());

    OtherMarker* c = engine.CreateObject("Late")->AddComponent<OtherMarker>();
    EXPECT_EQ(markers(), (std::vector<Marker*>{a, b, c})) << "added";
    EXPECT_EQ(engine.FindObjectsOfType<OtherMarker>(), (std::vector<OtherMarker*>{c}));
    parent->SetActive(false);
    EXPECT_EQ(markers(), (std::vector<Marker*>{a, c})) << "parent hidden";
    engine.DestroyImmediate(a);
    EXPECT_EQ(markers(), (std::vector<Marker*>{c})) << "destroyed";
    parent->SetActive(true);
    EXPECT_EQ(markers(), (std::vector<Marker*>{b, c})) << "parent shown";
    // Though d is the newest component, First is the oldest object, so d goes ahead of b and c.
    Marker* d = first->AddComponent<Marker>();
    EXPECT_EQ(markers(), (std::vector<Marker*>{d, b, c})) << "added to an older object";
    // Destroying the parent takes the child with it, and so b, which no call names.
    engine.DestroyImmediate(parent);
    EXPECT_EQ(markers(), (std::vector<Marker*>{d, c})) << "parent destroyed";
    EXPECT_EQ(engine.FindObjectsOfType<OtherMarker>(), (std::vector<OtherMarker*>{c}));
}

TEST(TransformTest, WorldAndLocalPlacementFollowTheParent) {
    Engine engine;
    GameObject* parent = engine.CreateObject("P");
    GameObject* child = engine.CreateObject("C", &parent->transform());
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetEulerAngles({0, 90, 0});
    child->transform().SetLocalPosition({0, 0, 2});
    // The parent faces +X after a right turn of 90 degrees, so its forward 2 m is +X.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child->transform().position(), Vec3(12, 0, 0), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child->transform().forward(), Vec3(1, 0, 0), 1e-4f)));
    // Right is up cross forward: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child->transform().right(), Vec3(0, 0, -1), 1e-4f)));

    child->transform().Detach();
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(child->transform().position(), Vec3(12, 0, 0), 1e-4f)))
        << "detaching keeps the world placement";
    // Without a parent, local and world positions are the same, so the local one changes from (0,
    // 0, 2) to (12, 0, 0).
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(child->transform().localPosition(), Vec3(12, 0, 0), 1e-4f)));
}

TEST(TransformTest, LookAtAndRotate) {
    Engine engine;
    Transform& t = engine.CreateObject("T")->transform();
    t.SetPosition({1, 2, 3});
    t.LookAt({1, 2, 13});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.forward(), Vec3(0, 0, 1), 1e-4f)));
    t.LookAt({11, 2, 3});
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.forward(), Vec3(1, 0, 0), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.up(), Vec3(0, 1, 0), 1e-4f)));
    t.Rotate({0, 90, 0});  // about its own up: from +X a right turn faces -Z
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.forward(), Vec3(0, 0, -1), 1e-4f)));
    t.Rotate({-90, 0, 0});  // pitch up about its own right axis
    EXPECT_TRUE(glm::all(glm::epsilonEqual(t.forward(), Vec3(0, 1, 0), 1e-4f)));
    // Degrees go to a quaternion and back; the tolerance here is in degrees.
    const Vec3 euler = EulerFromQuat(QuatFromEuler({10, 20, 30}));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(euler, Vec3(10, 20, 30), 1e-3f)));
}

TEST(TransformTest, ACycleIsRefused) {
    Engine engine;
    Log::SetEcho(false);
    GameObject* a = engine.CreateObject("A");
    GameObject* b = engine.CreateObject("B", &a->transform());
    // B already hangs below A, so this would close a loop in which a walk up the parents never
    // ends. The call must leave both links as they were.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
    // This test does not use the fixture, so it has to turn the shared echo setting back on
    // itself.
    Log::SetEcho(true);
}

}  // namespace
}  // namespace lockhaul
