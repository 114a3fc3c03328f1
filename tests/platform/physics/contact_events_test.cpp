/*
 * Checks which contact hooks physics delivers, to which object and on which step. Scenes are built
 * from boxes, zones and a ground slab whose recorder components append their hook calls to the
 * shared `hookCalls` log; a test then runs frames and queries that log by receiver and hook name.
 * Small components defined between the tests act from inside hooks or fixed steps, so delivery is
 * also tested while the scene changes under it. The order in which components are added matters,
 * because a recorder placed after an acting component shows what is still heard once that
 * component has acted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "physics_fixture.hpp"
#include "platform/physics/sphere_collider.hpp"

namespace lockhaul::testing {
namespace {

// Checks that `receiver` heard `kind` (Trigger or Collision) with `other` as one Enter, a Stay on
// every later step while touching, and (when `exited`) one Exit; returns the enter and exit steps.
std::pair<long long, long long> ExpectOneVisit(const std::string& receiver, const std::string& kind,
                                               const std::string& other, bool exited) {
    std::vector<HookCall> enters = CallsOf(receiver, kind + "Enter");
    std::vector<HookCall> stays = CallsOf(receiver, kind + "Stay");
    std::vector<HookCall> exits = CallsOf(receiver, kind + "Exit");
    EXPECT_EQ(enters.size(), 1u) << receiver << " " << kind;
    EXPECT_EQ(exits.size(), exited ? 1u : 0u) << receiver << " " << kind;
    // The expectations above don't stop the function, so this return keeps `enters[0]` and
    // `exits[0]` from being read out of range. The caller then gets {0, 0}.
    if (enters.size() != 1 || exits.size() != (exited ? 1u : 0u)) {
        return {0, 0};
    }
    EXPECT_EQ(enters[0].other, other);
    const long long enter = enters[0].step;
    // An open visit has no Exit, so its end is taken as the step after the last Stay. Enter at 10
    // with stays at 11, 12 and 13 gives 14, and 14 - 10 - 1 = 3 stays. With no Stay at all the end
    // equals the enter, the expected count becomes -1, and the check below fails.
    const long long exit = exited ? exits[0].step : stays.empty() ? enter : stays.back().step + 1;
    if (exited) {
        EXPECT_EQ(exits[0].other, other);
    }
    // Exactly one Stay per step strictly between the enter and the exit.
    EXPECT_EQ(static_cast<long long>(stays.size()), exit - enter - 1) << receiver;
    // The count alone would accept a doubled Stay that hides a skipped one; comparing each step
    // number rules that out.
    for (size_t i = 0; i < stays.size(); ++i) {
        EXPECT_EQ(stays[i].step, enter + 1 + static_cast<long long>(i)) << receiver;
        EXPECT_EQ(stays[i].other, other);
    }
    return {enter, exit};
}

using PhysicsContactEventsTest = PhysicsTest;

TEST_F(PhysicsContactEventsTest, FallingBoxHitsTheGroundOnceThenStaysAndComesToRest) {
    Ground();
    GameObject* box = Box("Box", Vec3(0, 2, 0), Vec3(1, 1, 1), true);
    Seconds(4);

    const std::vector<HookCall> enters = CallsOf("Box", "CollisionEnter");
    ASSERT_EQ(enters.size(), 1u);
    const Collision& hit = enters[0].collision;
    ASSERT_NE(hit.gameObject, nullptr);
    EXPECT_TRUE(hit.gameObject->CompareTag("Ground"));
    EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f) << "the normal points from the ground to the box";
    // The bottom falls 1.5 m: about 5.4 m/s upwards relative to the box when it lands.
    EXPECT_GT(hit.relativeVelocity.y, 4.5f);
    EXPECT_LT(hit.relativeVelocity.y, 6.5f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);

    ExpectOneVisit("Box", "Collision", "Ground", false);
    ExpectOneVisit("Ground", "Collision", "Box", false);
    // Fatal on a mismatch, because the next line indexes the first call.
    ASSERT_EQ(CountOf("Ground", "CollisionEnter"), 1);
    EXPECT_EQ(CallsOf("Ground", "CollisionEnter")[0].collision.gameObject, box);
    // ExpectOneVisit takes the end of an open visit from the last Stay, so it would not notice
    // stays that stopped early without an Exit. Tying the last Stay to the current step count
    // closes that gap.
    EXPECT_EQ(LastStep("Box", "CollisionStay"), physics().stepCount())
        << "still touching on the last step";

    auto* rb = box->GetComponent<Rigidbody>();
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    // The absolute value accepts the box upright or upside down; only a tilted rest fails.
    EXPECT_NEAR(std::abs(glm::dot(box->transform().up(), Vec3(0, 1, 0))), 1.0f, 1e-3f);
}

TEST_F(PhysicsContactEventsTest, BodyThrownUpGetsOneExitAndANewEnterWhenItLandsAgain) {
    Ground();
    // The centre is half a box height above the ground's top at y = 0, so the box starts in
    // contact and the first enter needs no fall.
    GameObject* box = Box("Box", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), true);
    Seconds(1);
    ASSERT_EQ(CountOf("Box", "CollisionEnter"), 1);
    box->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 5, 0));
    // At 5 m/s upwards the box peaks after about 0.51 s, roughly 1.3 m up, so this check comes
    // while it is well clear of the ground.
    Seconds(0.5);
    ASSERT_EQ(CountOf("Box", "CollisionExit"), 1);
    ASSERT_EQ(CountOf("Ground", "CollisionExit"), 1);
    const HookCall exit = CallsOf("Box", "CollisionExit")[0];
    EXPECT_EQ(exit.other, "Ground");
    EXPECT_TRUE(exit.collision.gameObject->CompareTag("Ground"));
    EXPECT_EQ(LastStep("Box", "CollisionStay"), exit.step - 1) << "no stay once it is off";
    // The whole flight lasts about 1.02 s, so the box lands about 0.5 s into this wait and has
    // about a second left to collect stays.
    Seconds(1.5);
    EXPECT_EQ(CountOf("Box", "CollisionEnter"), 2);
    EXPECT_EQ(CountOf("Box", "CollisionExit"), 1);
    EXPECT_EQ(LastStep("Box", "CollisionStay"), physics().stepCount());
}

TEST_F(PhysicsContactEventsTest,
       CompoundBodyTellsBothTheTouchingCollidersObjectAndTheRigidbodysObject) {
    Ground();
    GameObject* truck = engine.CreateObject("Truck");
    // The truck's object carries the Rigidbody but no collider of its own, so whatever it hears
    // must come through its children's colliders.
    truck->transform().SetPosition(Vec3(0, 3, 0));
    truck->AddComponent<Rigidbody>()->mass = 500;
    Record(truck);
    GameObject* chassis =
        Box("Chassis", Vec3(0, 2.5f, 0), Vec3(2, 0.5f, 4), false, &truck->transform());
    // The cab's bottom is at 3.5 - 0.75 = 2.75 m and the chassis's at 2.5 - 0.25 = 2.25 m, which
    // keeps the cab half a metre off the ground after landing.
    GameObject* cab = Box("Cab", Vec3(0, 3.5f, 1), Vec3(2, 1.5f, 1.5f), false, &truck->transform());
    Seconds(3);

    ExpectOneVisit("Truck", "Collision", "Ground", false);
    ExpectOneVisit("Chassis", "Collision", "Ground", false);
    EXPECT_EQ(CountOf("Cab", "CollisionEnter"), 0) << "the cab never touches the ground";
    // `at(0)` throws when the log holds no such call, which fails the test instead of reading past
    // the end.
    const Collision seenByGround = CallsOf("Ground", "CollisionEnter").at(0).collision;
    EXPECT_EQ(seenByGround.gameObject, truck) << "the other body is the Rigidbody's object";
    // `gameObject` names the body as a whole while `collider` names the part that touched, so the
    // two point at different objects here.
    EXPECT_EQ(seenByGround.collider, chassis->GetComponent<Collider>());
    EXPECT_EQ(seenByGround.rigidbody, truck->GetComponent<Rigidbody>());
    EXPECT_EQ(CallsOf("Truck", "CollisionEnter").at(0).collision.thisCollider,
              chassis->GetComponent<Collider>());
    // One touching pair is told to two objects on the truck's side but must reach the ground only
    // once.
    EXPECT_EQ(CountOf("Ground", "CollisionEnter"), 1);
    // The chassis (0.5 m tall, 0.5 m below the truck's origin) rests on the ground.
    EXPECT_NEAR(truck->transform().position().y, 0.75f, 0.03f);
    EXPECT_EQ(chassis->GetComponent<Collider>()->attachedRigidbody(),
              truck->GetComponent<Rigidbody>());
    EXPECT_EQ(cab->GetComponent<Collider>()->attachedRigidbody(), truck->GetComponent<Rigidbody>());
}

TEST_F(PhysicsContactEventsTest,
       BodyPassingThroughATriggerEntersStaysOnceAStepAndExitsWithoutBeingPushed) {
    Zone("Zone", Vec3(0, 0, 0), Vec3(2, 2, 2));
    GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(-4, 0, 0));
    auto* rb = ball->AddComponent<Rigidbody>();
    // Without gravity the ball keeps a straight line through the zone's centre, so the distance it
    // covers inside can be worked out exactly.
    rb->useGravity = false;
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Record(ball);
    rb->SetVelocity(Vec3(5, 0, 0));
    Seconds(2);

    const auto [enter, exit] = ExpectOneVisit("Zone", "Trigger", "Ball", true);
    ExpectOneVisit("Ball", "Trigger", "Zone", true);
    // Inside while |x| < 1.5 m (zone half size plus radius): 3 m at 5 m/s = 0.6 s = 30 steps.
    EXPECT_NEAR(static_cast<double>(exit - enter), 30.0, 2.0);
    EXPECT_EQ(CountOf("Ball", "CollisionEnter"), 0);
    EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-3f) << "a trigger pushes nothing";
    // Two seconds at 5 m/s carry the ball from x = -4 to about 6, so it has left the zone long
    // before the run ends.
    EXPECT_GT(ball->transform().position().x, 4.0f);
}

// What happens to a body resting inside a trigger zone, and what the zone hears.
struct LeaveCase {
    const char* name;
    // Called between steps, once the overlap is established. It may destroy either object, so the
    // test must not use that pointer afterwards unless `comesBack` is set.
    std::function<void(Engine&, GameObject* body, GameObject* zone)> leave;
    bool zoneLeaves;       // the zone goes, not the body
    bool comesBack;        // shown again afterwards
    bool lateExitForBody;  // the body's object stays active and hears its exit at the next step
    // GoogleTest finds this through the argument's type and prints the case name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

// PhysicsTest already derives from `::testing::Test`, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class LeavingTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTriggerTest, EndsTheOverlapWithOneExitForTheOneThatStays) {
    const LeaveCase& param = GetParam();
    GameObject* zone = Zone("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
    GameObject* body = Box("Body", Vec3(0, 0, 0), Vec3(1, 1, 1), true);
    body->GetComponent<Rigidbody>()->useGravity = false;
    Steps(5);
    ASSERT_EQ(CountOf("Zone", "TriggerEnter"), 1);
    // The first of the five steps gives the Enter and the other four give one Stay each.
    ASSERT_EQ(CountOf("Zone", "TriggerStay"), 4);

    const std::string survivor = param.zoneLeaves ? "Body" : "Zone";
    const std::string leaver = param.zoneLeaves ? "Zone" : "Body";
    param.leave(engine, body, zone);
    // Passing zero time lets a deferred destroy finish without moving the simulation on, so the
    // exits below are counted before the next step.
    engine.Frame(0);  // end of frame: deferred destroys happen here
    EXPECT_EQ(CountOf(survivor, "TriggerExit"), 1) << "told as soon as the other one went";
    EXPECT_EQ(CountOf(leaver, "TriggerExit"), 0);
    // Counted after the removal, so that the three steps that follow must add nothing to it.
    const int stays = CountOf(survivor, "TriggerStay");
    Steps(3);
    EXPECT_EQ(CountOf(survivor, "TriggerStay"), stays) << "no stays once it has gone";
    EXPECT_EQ(CountOf(survivor, "TriggerExit"), 1);
    // Disabling only the collider leaves the body's object able to hear, so its own Exit arrives
    // during these steps, later than the zone's. Hidden or destroyed leavers hear none.
    EXPECT_EQ(CountOf(leaver, "TriggerExit"), param.lateExitForBody ? 1 : 0);

    if (param.comesBack) {
        (param.zoneLeaves ? zone : body)->SetActive(true);
        // Two steps are needed: the first gives the new Enter, and the second gives the Stay that
        // the last check looks for.
        Steps(2);
        EXPECT_EQ(CountOf("Zone", "TriggerEnter"), 2) << "shown again inside: a new enter";
        EXPECT_EQ(CountOf("Body", "TriggerEnter"), 2);
        EXPECT_EQ(LastStep("Zone", "TriggerStay"), physics().stepCount());
    }
}

// The three flags in each row are `zoneLeaves`, `comesBack` and `lateExitForBody`, in that order.
// Only the two hiding rows come back, because the test restores them with SetActive(true), which
// can't revive a destroyed object. The case names become part of the test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Physics, LeavingTriggerTest,
    ::testing::Values(
        LeaveCase{"HideBody",
                  [](Engine&, GameObject* body, GameObject*) { body->SetActive(false); }, false,
                  true, false},
        LeaveCase{"HideZone",
                  [](Engine&, GameObject*, GameObject* zone) { zone->SetActive(false); }, true,
                  true, false},
        LeaveCase{"DestroyBodyAtEndOfFrame",
                  [](Engine& e, GameObject* body, GameObject*) { e.Destroy(body); }, false, false,
                  false},
        LeaveCase{"DestroyBodyAtOnce",
                  [](Engine& e, GameObject* body, GameObject*) { e.DestroyImmediate(body); }, false,
                  false, false},
        LeaveCase{"DisableBodyCollider",
                  [](Engine&, GameObject* body, GameObject*) {
                      body->GetComponent<BoxCollider>()->SetEnabled(false);
                  },
                  false, false, true}),
    [](const ::testing::TestParamInfo<LeaveCase>& row) { return std::string(row.param.name); });

// Moves a kinematic body along +X at a steady speed with MovePosition.
class Pusher : public Component {
public:
    float speed = 4;
    void FixedUpdate() override {
        auto* rb = gameObject().GetComponent<Rigidbody>();
        // Each step asks for a target one step ahead of the current position: 4 m/s times 0.02 s
        // is 0.08 m.
        rb->MovePosition(rb->position() + Vec3(speed * Time::fixedDeltaTime(), 0, 0));
    }
};

TEST_F(PhysicsContactEventsTest,
       KinematicBodyMovedByMovePositionEntersTriggersAndPushesDynamicBodies) {
    Ground();
    // The zone covers x from 1.5 to 2.5, so the plough, 1 m wide, overlaps it while its centre
    // goes from x = 1 to x = 3, well before it meets the crate at x = 5.
    Zone("Zone", Vec3(2, 0.5f, 0), Vec3(1, 1, 1));
    GameObject* crate = Box("Crate", Vec3(6, 0.5f, 0), Vec3(1, 1, 1), true);
    GameObject* plough = Box("Plough", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), true);
    // Box adds an ordinary dynamic Rigidbody, so the switch to kinematic has to come before the
    // first step.
    plough->GetComponent<Rigidbody>()->isKinematic = true;
    plough->AddComponent<Pusher>();
    Seconds(3);

    ExpectOneVisit("Zone", "Trigger", "Plough", true);
    ExpectOneVisit("Plough", "Trigger", "Zone", true);
    EXPECT_EQ(CountOf("Plough", "CollisionEnter"), 1) << "it met the crate, not the ground";
    EXPECT_EQ(CallsOf("Plough", "CollisionEnter").at(0).other, "Crate");
    ASSERT_GE(CountOf("Crate", "CollisionEnter"), 1);
    // The crate starts resting on the ground, so that contact is reported before the plough
    // arrives about 1.25 s later.
    EXPECT_EQ(CallsOf("Crate", "CollisionEnter").front().other, "Ground");
    EXPECT_GT(crate->transform().position().x, 10.0f) << "the crate was pushed along";
    EXPECT_NEAR(plough->transform().position().x, 12.0f, 0.2f) << "3 s at 4 m/s";
    // No velocity is set on the plough; the value must follow from its MovePosition calls.
    EXPECT_NEAR(plough->GetComponent<Rigidbody>()->velocity().x, 4.0f, 0.1f);
}

// Destroys (or hides) an object from inside its collision enter hook.
class Wrecker : public Component {
public:
    Ref<GameObject> victim;
    bool hide = false;
    bool done = false;
    size_t callsAtRemoval = 0;  // hook calls recorded when the removal returned
    // Acts once, on the first enter for which the victim still exists. The removal happens at
    // once, while the contact hooks are still being delivered. The log size is taken after it, so
    // calls made during the removal, such as an Exit, count as before.
    void OnCollisionEnter(const Collision&) override {
        GameObject* v = victim.Get();
        if (v && !done) {
            if (hide) {
                v->SetActive(false);
            } else {
                Engine::Current().DestroyImmediate(v);
            }
            done = true;
            callsAtRemoval = hookCalls.size();
        }
    }
};

struct WreckCase {
    const char* name;
    bool hide;
    // Decides whether the victim is `first` or `second`, which relies on the ground being told of
    // First's landing before Second's.
    bool partner;  // removes the box whose enter it is hearing, else the other box
    friend void PrintTo(const WreckCase& c, std::ostream* os) { *os << c.name; }
};

class HookSafetyTest : public PhysicsTest, public ::testing::WithParamInterface<WreckCase> {};

TEST_P(HookSafetyTest, ObjectRemovedByAHookHearsNothingMoreAndIsNotHeardOfAfterwards) {
    const WreckCase& param = GetParam();
    // The wrecker comes before the recorder on the ground, so the recorder's turn follows it.
    GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));
    auto* wrecker = ground->AddComponent<Wrecker>();
    Record(ground);
    GameObject* first = Box("First", Vec3(-2, 1, 0), Vec3(1, 1, 1), true);
    // Same height and size as First, so both fall 0.5 m and land in the same step. Second's enter
    // is then still waiting when the hook for First runs.
    GameObject* second = Box("Second", Vec3(2, 1, 0), Vec3(1, 1, 1), true);
    GameObject* victim = param.partner ? first : second;
    // Copied now because the victim may be destroyed during the run, while its name is still
    // needed for the checks.
    const std::string victimName = victim->name();
    wrecker->victim = victim;
    wrecker->hide = param.hide;
    Seconds(2);
    ASSERT_TRUE(wrecker->done);
    const size_t callsBefore = wrecker->callsAtRemoval;
    // Nothing about the victim once the hook that removed it has returned, except the Exit the
    // ground is owed while the victim still existed.
    for (size_t i = callsBefore; i < hookCalls.size(); ++i) {
        EXPECT_NE(hookCalls[i].receiver, victimName) << hookCalls[i].hook;
        EXPECT_NE(hookCalls[i].other, victimName)
            << hookCalls[i].receiver << " " << hookCalls[i].hook;
    }
    // In these cases the whole log is searched, not just the part after the removal, since Second
    // must never have been heard of at all. A removed partner may have calls from before its
    // removal, so it is excluded here.
    if (!param.partner) {
        // Both land in the same step; the second is gone before its enter is told.
        for (const HookCall& call : hookCalls) {
            EXPECT_NE(call.receiver, "Second") << call.hook;
            EXPECT_NE(call.other, "Second") << call.receiver << " " << call.hook;
        }
    }
    const std::string survivor = param.partner ? "Second" : "First";
    EXPECT_EQ(CountOf(survivor, "CollisionEnter"), 1);
    // Removing one box in the middle of delivery must not cost the other box its contact, so its
    // stays have to run up to the last step.
    EXPECT_EQ(LastStep(survivor, "CollisionStay"), physics().stepCount());
    // Holds for the hiding cases too, so the lookup must not find an inactive object.
    EXPECT_EQ(engine.FindObject(victimName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Physics, HookSafetyTest,
                         ::testing::Values(WreckCase{"HidesOther", true, false},
                                           WreckCase{"DestroysOther", false, false},
                                           WreckCase{"HidesPartner", true, true},
                                           WreckCase{"DestroysPartner", false, true}),
                         [](const ::testing::TestParamInfo<WreckCase>& row) {
                             return std::string(row.param.name);
                         });

// Destroys its own object when it enters a trigger.
class SelfDestruct : public Component {
public:
    // Uses the deferred Destroy, so the object lasts until the end of the frame and the zone can
    // still be told of the Enter.
    void OnTriggerEnter(Collider&) override { Engine::Current().Destroy(&gameObject()); }
};

TEST_F(PhysicsContactEventsTest, BodyDestroyingItselfOnEnterLeavesTheZoneWithOneExit) {
    Zone("Zone", Vec3(0, 0, 0), Vec3(2, 2, 2));
    GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(-3, 0, 0));
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity(Vec3(5, 0, 0));
    ball->AddComponent<SphereCollider>();
    Record(ball);
    // Added after the recorder, so the ball's own Enter is logged as well as acted on.
    ball->AddComponent<SelfDestruct>();
    Seconds(2);

    EXPECT_EQ(CountOf("Ball", "TriggerEnter"), 1);
    EXPECT_EQ(CountOf("Ball", "TriggerStay") + CountOf("Ball", "TriggerExit"), 0);
    EXPECT_EQ(CountOf("Zone", "TriggerEnter"), 1);
    EXPECT_EQ(CountOf("Zone", "TriggerExit"), 1);
    // A frame of 1/60 s is shorter than a 0.02 s step, so no second step can run in the enter
    // frame and produce a Stay before the ball goes.
    EXPECT_EQ(CountOf("Zone", "TriggerStay"), 0) << "destroyed at the end of its enter frame";
}

// Adds a body inside the zone, and hides another one, when it enters a trigger.
class Spawner : public Component {
public:
    Ref<GameObject> hide;
    bool done = false;
    // Changes the set of colliders while the trigger hooks are being delivered. `done` is set
    // before anything is created, so the scene is changed only once however many triggers are
    // entered.
    void OnTriggerEnter(Collider&) override {
        if (done) {
            return;
        }
        done = true;
        GameObject* spawned = Engine::Current().CreateObject("Spawned");
        // The spawned box covers y from 0.95 to 1.45: under the zone's top at 2 and above the
        // ball's top at 0.5, so it touches nothing but the trigger.
        spawned->transform().SetPosition(Vec3(0, 1.2f, 0));  // inside, above the ball's way
        spawned->AddComponent<Rigidbody>()->useGravity = false;
        spawned->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f, 0.5f, 0.5f));
        // The fixture's Record helper can't be reached from a component, so the recorder is
        // attached and labelled by hand.
        auto* recorder = spawned->AddComponent<ContactRecorder>();
        recorder->label = "Spawned";
        if (GameObject* h = hide.Get()) {
            h->SetActive(false);
        }
    }
};

TEST_F(PhysicsContactEventsTest, CollidersAddedOrHiddenByAHookTakePartFromTheNextStep) {
    Zone("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4));
    GameObject* resting = Box("Resting", Vec3(1, 0, 0), Vec3(0.5f, 0.5f, 0.5f), true);
    resting->GetComponent<Rigidbody>()->useGravity = false;
    // Lets the resting body's Enter be logged first, which makes the ball's the second entry and
    // the spawned box's the third.
    Steps(2);
    ASSERT_EQ(CountOf("Zone", "TriggerEnter"), 1);
    GameObject* ball = Box("Ball", Vec3(-4, 0, 0), Vec3(1, 1, 1), true);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity(Vec3(5, 0, 0));
    ball->AddComponent<Spawner>()->hide = resting;
    // The ball's front reaches the zone after 1.5 m, at about 0.3 s, and its centre ends near x =
    // 1. It is still inside then, so the zone's only Exit belongs to the hidden body. Hiding that
    // body also clears the ball's path.
    Seconds(1);

    const auto enters = CallsOf("Zone", "TriggerEnter");
    ASSERT_EQ(enters.size(), 3u);
    EXPECT_EQ(enters[1].other, "Ball");
    EXPECT_EQ(enters[2].other, "Spawned");
    EXPECT_EQ(enters[2].step, enters[1].step + 1) << "the new collider pairs at the next step";
    EXPECT_EQ(CallsOf("Spawned", "TriggerEnter").at(0).step, enters[2].step);
    // The hidden body's exit comes inside the hook, on the ball's enter step.
    const auto exits = CallsOf("Zone", "TriggerExit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].other, "Resting");
    EXPECT_EQ(exits[0].step, enters[1].step);
    EXPECT_EQ(CountOf("Resting", "TriggerExit"), 0) << "hidden, it hears nothing";
    EXPECT_EQ(LastStep("Spawned", "TriggerStay"), physics().stepCount());
}

class Throws : public Component {
public:
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("bad landing"); }
};

TEST_F(PhysicsContactEventsTest, ThrowingHookIsLoggedAndTheOtherComponentsStillHear) {
    Ground();
    GameObject* box = engine.CreateObject("Box");
    box->transform().SetPosition(Vec3(0, 1, 0));
    box->AddComponent<Rigidbody>();
    box->AddComponent<BoxCollider>();
    // Added before the recorder, so the recorder hears the landing only if delivery goes on after
    // the exception.
    box->AddComponent<Throws>();
    Record(box);
    Seconds(1);

    EXPECT_EQ(CountOf("Box", "CollisionEnter"), 1);
    EXPECT_EQ(CountOf("Ground", "CollisionEnter"), 1);
    bool logged = false;
    // Any matching line is enough. It must be an error that names the hook, the object and the
    // exception's text.
    for (const Log::Line& line : Log::TakeRecorded()) {
        logged |= line.level == Log::Level::Error &&
                  line.text.find("OnCollisionEnter on 'Box': bad landing") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(PhysicsContactEventsTest,
       DisabledComponentsAndBodiesOnOneRigidbodyHearNothingFromEachOther) {
    Ground();
    GameObject* truck = Box("Truck", Vec3(0, 1, 0), Vec3(2, 1, 4), true);
    // A trigger riding on the truck, overlapping its own box: never a pair with it.
    GameObject* sensor = Zone("Sensor", Vec3(0, 1, 0), Vec3(3, 3, 3));
    // Parenting puts the trigger under the truck's Rigidbody, which is what excludes it from
    // pairing with the truck's own box.
    sensor->transform().SetParent(&truck->transform());
    // Box already gave the truck a recorder labelled "Truck". This second one on the same object
    // is disabled, so the two labels compare an enabled and a disabled listener for the same
    // contact.
    auto* quiet = Record(truck);
    quiet->label = "Quiet";
    quiet->SetEnabled(false);
    Seconds(2);

    EXPECT_EQ(CountOf("Quiet", "CollisionEnter"), 0) << "a disabled component hears nothing";
    EXPECT_EQ(CountOf("Truck", "CollisionEnter"), 1);
    for (const HookCall& call : hookCalls) {
        EXPECT_FALSE(call.receiver == "Sensor" && call.other == "Truck") << call.hook;
        EXPECT_FALSE(call.receiver == "Truck" && call.other == "Sensor") << call.hook;
    }
    // The riding trigger reaches the ground below the truck, and both the sensor's object and
    // the truck's hear it.
    EXPECT_EQ(CountOf("Sensor", "TriggerEnter"), 1);
    EXPECT_EQ(CallsOf("Truck", "TriggerEnter").size(), 1u);
    EXPECT_EQ(sensor->GetComponent<Collider>()->attachedRigidbody(),
              truck->GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace lockhaul::testing
