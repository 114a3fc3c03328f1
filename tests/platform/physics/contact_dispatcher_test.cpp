// The contact dispatcher on its own: pairs are handed to it as a step would find them, so each
// rule of who hears what, and when, shows without a physics step in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/contact_dispatcher.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul::testing {
namespace {

// "receiver hook other", e.g. "A Enter B" (trigger hooks say TriggerEnter).
std::vector<std::string> heard;

// Writes each hook it receives to the shared list, so the order of calls across several objects
// can be compared as one sequence. A test can set a callback to act from inside a hook, as game
// code would.
class Listener : public Component {
public:
    std::string label;
    // Runs after the call is recorded, with the hook's name.
    std::function<void(const std::string&)> then;

    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override { Add("Enter", *c.collider, &c); }
    void OnCollisionStay(const Collision& c) override { Add("Stay", *c.collider, &c); }
    void OnCollisionExit(const Collision& c) override { Add("Exit", *c.collider, &c); }

    // A copy of the latest collision, so a test can look at it after delivery has returned.
    // Trigger hooks carry no collision and leave it alone.
    Collision last;

private:
    void Add(const std::string& hook, Collider& other, const Collision* c = nullptr) {
        if (c) {
            last = *c;
        }
        // The call is recorded before the callback runs, so whatever the callback causes or writes
        // comes after it in the list.
        heard.push_back(label + " " + hook + " " + other.gameObject().name());
        // Without a callback this is skipped, since calling an empty std::function throws.
        if (then) {
            then(hook);
        }
    }
};

class ContactDispatcherTest : public ::testing::Test {
protected:
    // Joins an object to the id its collider would have in the world, because pairs are ordered
    // and ended by id.
    struct Side {
        uint64_t id;
        GameObject* object;
    };

    void SetUp() override {
        // The list is a global that outlives each fixture, so it is emptied on both sides of a
        // test.
        heard.clear();
        Log::SetEcho(false);
        Log::TakeRecorded();
    }
    void TearDown() override {
        Log::SetEcho(true);
        heard.clear();
    }

    // An object with a box collider and a listener labelled with its name; ids in creation
    // order, as the world gives them.
    Side Make(const std::string& name, Transform* parent = nullptr) {
        GameObject* object = engine.CreateObject(name, parent);
        object->AddComponent<BoxCollider>();
        Listen(object, name);
        // Ids start at 1 and rise, so the side made first has the lower id. Tests name it first
        // when building a pair, which makes it side A and the one told first.
        return {nextId++, object};
    }
    // Can be called again for the same object. The label then tells its listeners apart, and they
    // are heard in the order they were added.
    Listener* Listen(GameObject* object, const std::string& label) {
        auto* listener = object->AddComponent<Listener>();
        listener->label = label;
        return listener;
    }

    // Contact point, normal, velocities and impulse keep their defaults; a test that needs them
    // fills them in afterwards.
    static ContactPair Pair(const Side& a, const Side& b, bool trigger = false) {
        ContactPair pair;
        pair.a = a.id;
        pair.b = b.id;
        pair.colliderA = a.object->GetComponent<Collider>();
        pair.colliderB = b.object->GetComponent<Collider>();
        // The body is searched for upwards from the collider, so a collider on a child object
        // finds its parent's Rigidbody. A static object has none and gets null.
        pair.bodyA = a.object->GetComponentInParent<Rigidbody>();
        pair.bodyB = b.object->GetComponentInParent<Rigidbody>();
        pair.trigger = trigger;
        return pair;
    }

    // One step that found `pairs` touching.
    std::vector<std::string> Step(std::vector<ContactPair> pairs) {
        // The pairs are taken by value, so delivery may empty the list without touching the
        // caller's own.
        heard.clear();
        dispatcher.Deliver(pairs);
        EXPECT_TRUE(pairs.empty()) << "the scratch list comes back empty";
        return Take();
    }
    // Swapping empties the shared list as it is read, so the next check sees just the calls made
    // since.
    static std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }

    // Reports colliders as gone between steps or from inside a hook. With notify set to false,
    // their pairs end without any exit call. The empty function fills a parameter these tests have
    // no use for.
    void Depart(std::vector<uint64_t> ids, bool notify = true) {
        dispatcher.Depart(ids, notify, [] {});
    }

    using Calls = std::vector<std::string>;
    Engine engine;
    ContactDispatcher dispatcher;
    uint64_t nextId = 1;
};

TEST_F(ContactDispatcherTest, PairHearsEnterThenOneStayPerStepThenExitSideAFirst) {
    const Side a = Make("A");
    const Side b = Make("B");
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Enter B", "B Enter A"}));
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Stay B", "B Stay A"}));
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Stay B", "B Stay A"}));
    EXPECT_EQ(dispatcher.touchingCount(), 1u);
    // A step that finds no pairs is what ends a contact: the dispatcher compares each step with
    // the pairs it remembers from the one before.
    EXPECT_EQ(Step({}), (Calls{"A Exit B", "B Exit A"}));
    EXPECT_EQ(Step({}), Calls{});
    EXPECT_EQ(dispatcher.touchingCount(), 0u);
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Enter B", "B Enter A"})) << "touching again";
}

TEST_F(ContactDispatcherTest, ExitsComeFirstThenEntersThenStaysEachInPairOrder) {
    const Side s1 = Make("S1");
    const Side s2 = Make("S2");
    const Side s3 = Make("S3");
    const Side s4 = Make("S4");
    // With ids 1 to 4, the remembered pairs are 1-2, 1-4 and 3-4. The next step brings 1-3, 2-4
    // and 3-4, so the first two exit, 1-3 and 2-4 enter, and 3-4 stays.
    Step({Pair(s1, s2), Pair(s1, s4), Pair(s3, s4)});
    // S1 moves from S2 to S3 and leaves S4; S3 and S4 keep touching; S2 meets S4.
    EXPECT_EQ(Step({Pair(s1, s3), Pair(s2, s4), Pair(s3, s4)}),
              (Calls{"S1 Exit S2", "S2 Exit S1", "S1 Exit S4", "S4 Exit S1", "S1 Enter S3",
                     "S3 Enter S1", "S2 Enter S4", "S4 Enter S2", "S3 Stay S4", "S4 Stay S3"}));
}

TEST_F(ContactDispatcherTest, TriggerPairsCallTheTriggerHooksWithTheOtherCollider) {
    const Side zone = Make("Zone");
    const Side ball = Make("Ball");
    EXPECT_EQ(Step({Pair(zone, ball, true)}),
              (Calls{"Zone TriggerEnter Ball", "Ball TriggerEnter Zone"}));
    EXPECT_EQ(Step({Pair(zone, ball, true)}),
              (Calls{"Zone TriggerStay Ball", "Ball TriggerStay Zone"}));
    EXPECT_EQ(Step({}), (Calls{"Zone TriggerExit Ball", "Ball TriggerExit Zone"}));
}

TEST_F(ContactDispatcherTest, EachSideSeesTheOtherBodyWithTheNormalAndImpulseTowardsItself) {
    const Side ground = Make("Ground");
    GameObject* truck = engine.CreateObject("Truck");
    auto* body = truck->AddComponent<Rigidbody>();
    Listener* truckListener = Listen(truck, "Truck");
    // The collider sits on a child while the Rigidbody and a second listener sit on the parent, so
    // one contact has two objects to tell on this side.
    const Side bed = Make("Bed", &truck->transform());
    // The ground was made first and is side A, so the normal and impulse below are given as the
    // ground feels them.
    ContactPair pair = Pair(ground, bed);
    pair.point = Vec3(1, 0, 2);
    pair.normal = Vec3(0, -1, 0);  // towards the ground
    pair.velocityA = Vec3(0, 0, 0);
    pair.velocityB = Vec3(0, -3, 1);
    pair.impulseOnA = Vec3(0, -40, 0);
    EXPECT_EQ(Step({pair}), (Calls{"Ground Enter Bed", "Bed Enter Ground", "Truck Enter Ground"}))
        << "the collider's object and then the Rigidbody's object";

    // The ground gets the values as stored, and the relative velocity is B's minus A's, here (0,
    // -3, 1).
    const Collision& seenByGround = ground.object->GetComponent<Listener>()->last;
    EXPECT_EQ(seenByGround.gameObject, truck) << "the other body is the Rigidbody's object";
    EXPECT_EQ(seenByGround.collider, bed.object->GetComponent<Collider>());
    EXPECT_EQ(seenByGround.rigidbody, body);
    EXPECT_EQ(seenByGround.thisCollider, ground.object->GetComponent<Collider>());
    EXPECT_EQ(seenByGround.normal, Vec3(0, -1, 0));
    EXPECT_EQ(seenByGround.relativeVelocity, Vec3(0, -3, 1));
    EXPECT_EQ(seenByGround.impulse, Vec3(0, -40, 0));
    EXPECT_EQ(seenByGround.point, Vec3(1, 0, 2));

    // Side B sees the same contact from its own side, with normal, relative velocity and impulse
    // all negated.
    const Collision& seenByTruck = truckListener->last;
    EXPECT_EQ(seenByTruck.gameObject, ground.object);
    EXPECT_EQ(seenByTruck.rigidbody, nullptr) << "the ground is static";
    EXPECT_EQ(seenByTruck.thisCollider, bed.object->GetComponent<Collider>());
    EXPECT_EQ(seenByTruck.normal, Vec3(0, 1, 0));
    EXPECT_EQ(seenByTruck.relativeVelocity, Vec3(0, 3, -1));
    EXPECT_EQ(seenByTruck.impulse, Vec3(0, 40, 0));
}

TEST_F(ContactDispatcherTest, DisabledComponentsHearNothing) {
    const Side a = Make("A");
    const Side b = Make("B");
    // The collider stays enabled and the pair still exists, so the other side hears its enter as
    // usual.
    a.object->GetComponent<Listener>()->SetEnabled(false);
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"B Enter A"}));
}

TEST_F(ContactDispatcherTest, DepartureTellsTheStayingSideAtOnceAndTheLeavingBodyAtTheNextStep) {
    const Side zone = Make("Zone");
    GameObject* truck = engine.CreateObject("Truck");
    truck->AddComponent<Rigidbody>();
    Listen(truck, "Truck");
    const Side sensor = Make("Sensor", &truck->transform());
    Step({Pair(zone, sensor, true)});

    // The sensor's collider is disabled: its object and the truck stay active.
    Depart({sensor.id});
    EXPECT_EQ(Take(), (Calls{"Zone TriggerExit Sensor"})) << "before Depart returned";
    EXPECT_EQ(dispatcher.touchingCount(), 0u);
    // The leaving side's exits were held back by the departure and are told once; the empty step
    // after this one shows that they do not repeat.
    EXPECT_EQ(Step({}), (Calls{"Sensor TriggerExit Zone", "Truck TriggerExit Zone"}))
        << "the leaving side's objects at the next step";
    EXPECT_EQ(Step({}), Calls{});
}

TEST_F(ContactDispatcherTest, LeavingSideThatIsHiddenByTheNextStepHearsNothing) {
    const Side zone = Make("Zone");
    const Side ball = Make("Ball");
    Step({Pair(zone, ball, true)});
    // Hidden before the departure is reported, so the exit held back for the ball finds an
    // inactive object at the next step and is dropped. The zone still hears its own at once.
    ball.object->SetActive(false);
    Depart({ball.id});
    EXPECT_EQ(Take(), (Calls{"Zone TriggerExit Ball"}));
    EXPECT_EQ(Step({}), Calls{});
}

TEST_F(ContactDispatcherTest, ForgettingEndsThePairsWithoutAWord) {
    const Side a = Make("A");
    const Side b = Make("B");
    Step({Pair(a, b)});
    // Neither side hears anything now, and the empty step afterwards shows that no exit was held
    // back for later either.
    Depart({b.id}, false);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(Step({}), Calls{});
    EXPECT_EQ(dispatcher.touchingCount(), 0u);
}

TEST_F(ContactDispatcherTest, DepartureEndsEveryPairOfTheLeavingCollidersAndNoOther) {
    // A hub touching many others, among pairs it has no part in.
    const Side first = Make("First");
    const Side hub = Make("Hub");
    std::vector<Side> spokes;
    for (int i = 0; i < 12; ++i) {
        spokes.push_back(Make("Spoke" + std::to_string(i)));
    }
    const Side last = Make("Last");
    std::vector<ContactPair> touching{Pair(first, hub), Pair(first, last)};
    for (const Side& spoke : spokes) {
        touching.push_back(Pair(hub, spoke));
    }
    // Links neighbouring spokes two by two, 0 with 1 up to 10 with 11. That makes 6 pairs without
    // the hub, 20 pairs in all.
    for (size_t i = 0; i + 1 < spokes.size(); i += 2) {
        touching.push_back(Pair(spokes[i], spokes[i + 1]));
    }
    // Spoke pairs were added after the hub's, so the list is sorted into pair order before it is
    // delivered.
    std::sort(touching.begin(), touching.end());
    const std::vector<ContactPair> again = touching;
    Step(touching);
    const size_t before = dispatcher.touchingCount();

    // The hub and one of its spokes are hidden together: their own pair is told to neither.
    hub.object->SetActive(false);
    spokes[5].object->SetActive(false);
    // The ids are given out of order, 8 before 2, yet the exits expected below still come in pair
    // order.
    Depart({spokes[5].id, hub.id});
    Calls expected{"First Exit Hub"};
    for (size_t i = 0; i < spokes.size(); ++i) {
        // Spoke 5 is leaving too, so its pair with the hub has no staying side to tell.
        if (i != 5) {
            expected.push_back(spokes[i].object->name() + " Exit Hub");
        }
    }
    // Spoke 4 stays and touched both leaving colliders. This pair starts with a higher id than the
    // hub's, so it is told last.
    expected.push_back("Spoke4 Exit Spoke5");
    EXPECT_EQ(Take(), expected) << "in pair order";
    // The hub ends 13 pairs, one with First and 12 with spokes, and the pair of spokes 4 and 5
    // makes 14. Of the 20 pairs, 6 remain.
    EXPECT_EQ(dispatcher.touchingCount(), before - 14);

    // The step still finds the pairs that did not end; they only stay.
    std::vector<ContactPair> remaining;
    for (const ContactPair& pair : again) {
        // Spoke 5 needs checking on side b alone, because both of its pairs are with lower ids,
        // the hub and spoke 4.
        if (pair.a != hub.id && pair.b != hub.id && pair.b != spokes[5].id) {
            remaining.push_back(pair);
        }
    }
    const Calls stays = Step(remaining);
    // Every object here has one listener and no Rigidbody, so a pair makes exactly two calls: 6
    // pairs give 12.
    EXPECT_EQ(stays.size(), 2 * remaining.size());
    for (const std::string& call : stays) {
        EXPECT_NE(call.find(" Stay "), std::string::npos) << call;
    }
}

TEST_F(ContactDispatcherTest, HookDestroyingABodyEndsItsPairsAndNothingMoreIsSaidOfIt) {
    const Side ground = Make("Ground");
    const Side crate = Make("Crate");
    const Side barrel = Make("Barrel");
    // Ground with the crate, then ground with the barrel, then crate with barrel: all new.
    Listener* wrecker = Listen(ground.object, "Wrecker");
    // Cleared after the destruction, so a later enter cannot destroy the same object twice.
    GameObject* victim = barrel.object;
    wrecker->then = [&](const std::string& hook) {
        if (hook == "Enter" && victim) {
            // The departure is reported while the barrel's collider still exists; once the object
            // is destroyed, the dispatcher must not hold a pair that points to it.
            Depart({barrel.id});
            engine.DestroyImmediate(victim);
            victim = nullptr;
            heard.push_back("(destroyed)");
        }
    };
    EXPECT_EQ(
        Step({Pair(ground, crate), Pair(ground, barrel), Pair(crate, barrel)}),
        (Calls{"Ground Enter Crate", "Wrecker Enter Crate", "(destroyed)", "Crate Enter Ground"}))
        << "the barrel's pairs had not been told of, so nobody is owed an exit";
    // The crate pair outlives the change made in the middle of its own delivery and goes on as a
    // stay.
    EXPECT_EQ(Step({Pair(ground, crate)}),
              (Calls{"Ground Stay Crate", "Wrecker Stay Crate", "Crate Stay Ground"}));
}

TEST_F(ContactDispatcherTest, HookHidingThePartnerItHearsTellsTheExitInsideTheHook) {
    const Side a = Make("A");
    const Side b = Make("B");
    // A's first component hides B on the enter; A's second listener comes after it.
    Listener* hider = a.object->GetComponent<Listener>();
    Listen(a.object, "A2");
    bool done = false;
    hider->then = [&](const std::string& hook) {
        if (hook == "Enter" && !done) {
            done = true;
            b.object->SetActive(false);
            // Runs inside A's enter hook, before A2 or B has been told. The exits go to both of
            // A's listeners at once, and the marker written after this call proves that they came
            // before it returned. A2 therefore hears an exit with no enter before it, and B's
            // enter is dropped.
            Depart({b.id});
            heard.push_back("(hidden)");
        }
    };
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Enter B", "A Exit B", "A2 Exit B", "(hidden)"}))
        << "A had heard the enter, so it hears the exit at once; the pair is not told again";
    EXPECT_EQ(Step({}), Calls{});
}

TEST_F(ContactDispatcherTest, HookLeavingWhileTheStepsExitsAreToldGivesTheOthersTheirExitAtOnce) {
    const Side s1 = Make("S1");
    const Side s2 = Make("S2");
    const Side s3 = Make("S3");
    const Side s4 = Make("S4");
    Step({Pair(s1, s2), Pair(s3, s4)});
    // Both pairs end this step; S1's exit hook disables S4's collider (its object stays active).
    bool done = false;
    s1.object->GetComponent<Listener>()->then = [&](const std::string& hook) {
        if (hook == "Exit" && !done) {
            done = true;
            // Only the collider is switched off, so S4's listener can still hear and is owed its
            // exit at the next step.
            s4.object->GetComponent<BoxCollider>()->SetEnabled(false);
            // S1's exit is being told when this runs, and the pair of S3 and S4 is still waiting
            // its turn. The departure tells S3 right away and takes the pair out of this step, so
            // S3 does not hear it twice.
            Depart({s4.id});
            heard.push_back("(S4 left)");
        }
    };
    EXPECT_EQ(Step({}), (Calls{"S1 Exit S2", "S3 Exit S4", "(S4 left)", "S2 Exit S1"}))
        << "S3 hears its exit while S4's collider still exists";
    EXPECT_EQ(Step({}), (Calls{"S4 Exit S3"})) << "the leaving side at the next step";
}

TEST_F(ContactDispatcherTest, ComponentsAddedOrRemovedByAHookHearFromTheNextCallOn) {
    const Side a = Make("A");
    const Side b = Make("B");
    Listener* second = Listen(a.object, "A2");
    Listener* added = nullptr;
    a.object->GetComponent<Listener>()->then = [&](const std::string& hook) {
        if (hook == "Enter") {
            // Destroys a listener on the object whose listeners are being called at that moment,
            // so the dispatcher has to notice that a component it was about to call is gone.
            engine.DestroyImmediate(second);
            added = Listen(a.object, "A3");
        }
    };
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Enter B", "B Enter A"}))
        << "the removed one is skipped and the added one waits for the next call";
    ASSERT_NE(added, nullptr);
    // The added listener now takes its place after A's first one, and the destroyed one stays
    // silent.
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Stay B", "A3 Stay B", "B Stay A"}));
}

TEST_F(ContactDispatcherTest, HookSteppingTheDispatcherAgainIsRefusedWithAnError) {
    const Side a = Make("A");
    const Side b = Make("B");
    bool once = false;
    a.object->GetComponent<Listener>()->then = [&](const std::string&) {
        if (!once) {
            // Set before the inner delivery, so that a nested hook could not start yet another
            // one.
            once = true;
            std::vector<ContactPair> inner{Pair(a, b)};
            // The outer delivery is still in progress here. The inner call is turned down as a
            // whole: no hook runs for it, and the outer list of calls comes out as if it had not
            // been made.
            dispatcher.Deliver(inner);
        }
    };
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Enter B", "B Enter A"}));
    bool logged = false;
    // Looks through all recorded lines and matches a part of the message, so other log output does
    // not upset the check.
    for (const Log::Line& line : Log::TakeRecorded()) {
        logged |= line.level == Log::Level::Error &&
                  line.text.find("stepped the physics world") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The refusal leaves the remembered pairs as they were, so the next ordinary step carries on
    // with stays.
    EXPECT_EQ(Step({Pair(a, b)}), (Calls{"A Stay B", "B Stay A"}));
}

}  // namespace
}  // namespace lockhaul::testing
