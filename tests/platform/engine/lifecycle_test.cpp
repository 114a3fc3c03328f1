/*
 * Pins when and in what order the engine calls component hooks. Recorder appends each call to the
 * shared list, the tests drive Engine::Frame with chosen frame times, and the list is compared
 * with the expected sequence. Further tests cover destruction, exceptions, time steps and
 * components that destroy objects from inside Awake. The list outlives each test, so it has to be
 * cleared before a sequence is compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Shared by all recorders because some of them are destroyed before their calls are checked.
std::vector<std::string> calls;

class Recorder : public Component {
public:
    // Awake and OnEnable of an active object run inside AddComponent, before a caller can set the
    // label, so they are recorded as "r.Awake" and "r.OnEnable".
    std::string label = "r";
    void Awake() override { calls.push_back(label + ".Awake"); }
    void OnEnable() override { calls.push_back(label + ".OnEnable"); }
    void Start() override { calls.push_back(label + ".Start"); }
    void FixedUpdate() override { calls.push_back(label + ".FixedUpdate"); }
    void Update() override { calls.push_back(label + ".Update"); }
    void LateUpdate() override { calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(label + ".OnDestroy"); }
};

class Throwing : public Component {
public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so a test can tell that the hook was really entered.
        ++updates;
        throw std::runtime_error("boom");
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Log::SetEcho(false);
        Log::TakeRecorded();
    }
    void TearDown() override { Log::SetEcho(true); }
    // The label is set after AddComponent returns. Under an inactive parent nothing has run by
    // then, so even Awake carries the given label.
    Recorder* Make(const std::string& label, GameObject* object) {
        auto* r = object->AddComponent<Recorder>();
        r->label = label;
        return r;
    }
    Engine engine;
};

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder) {
    GameObject* object = engine.CreateObject("A");
    auto* r = object->AddComponent<Recorder>();
    calls.clear();  // Awake/OnEnable ran with the default label during AddComponent
    r->label = "a";
    // 0.02 s is exactly one fixed step, which is why FixedUpdate appears once.
    engine.Frame(0.02);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    calls.clear();
    engine.Destroy(object);
    EXPECT_TRUE(calls.empty()) << "Destroy waits for the end of the frame";
    // The object still gets this whole frame before it goes. With no time passing there is no
    // fixed step, yet Update and LateUpdate run.
    engine.Frame(0.0);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

// Registered types run only the per-frame hooks they have, whether declared or inherited.
class LateOnly : public Component {
public:
    void LateUpdate() override { calls.push_back("late.LateUpdate"); }
};
class UpdatingBase : public Component {
public:
    void Update() override { calls.push_back("inherited.Update"); }
};
class InheritsUpdate : public UpdatingBase {};

// Checked at compile time: an inherited override counts as a hook of the derived type, while the
// empty defaults of Component do not.
static_assert(FrameHooksOf<Component>() == 0);
static_assert(FrameHooksOf<LateOnly>() == kLateUpdateHook);
static_assert(FrameHooksOf<InheritsUpdate>() == kUpdateHook);
static_assert(FrameHooksOf<Recorder>() == kAllFrameHooks);

// Frames go hook by hook, and within one hook by creation. LateOnly was added first, so its
// LateUpdate comes before the recorder's, but after every Update.
TEST_F(LifecycleTest, EachTypeRunsTheFrameHooksItHasInCreationOrder) {
    GameObject* object = engine.CreateObject("A");
    object->AddComponent<LateOnly>();
    Make("unregistered", object);
    engine.CreateObject("B")->AddComponent<InheritsUpdate>();
    // The first frame also runs Start, so it is played and cleared to leave a plain frame for
    // comparison.
    engine.Frame(0.02);
    calls.clear();
    engine.Frame(0.02);
    EXPECT_EQ(calls, (std::vector<std::string>{"unregistered.FixedUpdate", "unregistered.Update",
                                               "inherited.Update", "late.LateUpdate",
                                               "unregistered.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwakenedWhenFirstActivated) {
    GameObject* parent = engine.CreateObject("Parent");
    parent->SetActive(false);
    GameObject* child = engine.CreateObject("Child", &parent->transform());
    Make("c", child);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    engine.Frame(0.01);
    EXPECT_TRUE(calls.empty()) << "nothing runs under an inactive parent";
    // The child's own flag was on all along, so switching the parent on is enough. The hooks run
    // within SetActive, without waiting for a frame.
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}))
        << "Awake runs once";
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateEvenIfDisabledFirst) {
    GameObject* object = engine.CreateObject("A");
    Recorder* r = Make("a", object);
    // Disabled before the first frame and enabled before the second, so the count spans both
    // states.
    r->SetEnabled(false);
    engine.Frame(0.01);
    r->SetEnabled(true);
    engine.Frame(0.01);
    engine.Frame(0.01);
    const auto starts = std::count(calls.begin(), calls.end(), "a.Start");
    EXPECT_EQ(starts, 1);
    const auto firstStart = std::find(calls.begin(), calls.end(), "a.Start");
    const auto firstUpdate = std::find(calls.begin(), calls.end(), "a.Update");
    EXPECT_LT(firstStart, firstUpdate);
}

// No frame runs here: the objects are gone when the call returns. The raw pointers dangle from
// then on, while a Ref can still be tested.
TEST_F(LifecycleTest, DestroyImmediateFreesAtOnceAndRefsTestFalse) {
    GameObject* parent = engine.CreateObject("P");
    GameObject* child = engine.CreateObject("C", &parent->transform());
    Ref<GameObject> parentRef(parent);
    Ref<Recorder> childRecorder(Make("c", child));
    engine.DestroyImmediate(parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRecorder) << "children go with their parent";
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject* object = engine.CreateObject("A");
    Ref<Recorder> r(Make("a", object));
    engine.Destroy(r.Get());
    // Destruction is deferred for components too, so the Ref holds until the frame ends.
    EXPECT_TRUE(r);
    engine.Frame(0.01);
    EXPECT_FALSE(r);
    EXPECT_EQ(engine.FindObject("A"), object);
}

// The throwing component is created first, so its exception comes before "after.Update" in the
// same frame. Both the later component and the thrower itself must survive it.
TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    GameObject* object = engine.CreateObject("A");
    auto* t = object->AddComponent<Throwing>();
    Make("after", engine.CreateObject("B"));
    engine.Frame(0.01);
    EXPECT_EQ(t->updates, 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "after.Update"), calls.end());
    bool logged = false;
    for (const auto& line : Log::TakeRecorded()) {
        logged |= line.level == Log::Level::Error && line.text.find("boom") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

// A component created in the middle of a frame must not get Update in that frame, or the result
// would depend on where it landed in the list being walked.
TEST_F(LifecycleTest, ComponentsAddedDuringUpdateRunFromTheNextFrame) {
    class Spawner : public Component {
    public:
        void Update() override {
            // Spawns once; otherwise the second frame would add another recorder.
            if (!spawned) {
                spawned = true;
                auto* r = Engine::Current().CreateObject("Spawned")->AddComponent<Recorder>();
                r->label = "s";
            }
        }
        bool spawned = false;
    };
    engine.CreateObject("Spawner")->AddComponent<Spawner>();
    engine.Frame(0.01);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "s.Update"), 0);
    engine.Frame(0.01);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "s.Update"), 1);
}

// Fixed steps are paid for with scaled time. Sixty frames of 1/60 s give 1 / 0.02 = 50 steps; at
// half scale the next second adds 0.5 s, so 25 steps. The counts are exact, so rounding in the
// summed frame times must not lose or add a step.
TEST_F(LifecycleTest, FixedStepsFollowGameTimeAndTheTimeScale) {
    Make("a", engine.CreateObject("A"));
    auto fixedCount = [] { return std::count(calls.begin(), calls.end(), "a.FixedUpdate"); };
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(fixedCount(), 50) << "one second of game time is 50 steps of 0.02 s";
    calls.clear();
    engine.SetTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(fixedCount(), 25);
    // 1.0 s at full scale plus 0.5 s at half scale, against two real seconds.
    EXPECT_NEAR(engine.gameTime(), 1.5, 1e-6);
    EXPECT_NEAR(engine.realTime(), 2.0, 1e-6);
}

// The cap comes before the scale: 5 s is cut to 1/3 s, then doubled to 2/3 s. Capping afterwards
// would give 1/3 s for both.
TEST_F(LifecycleTest, DeltaTimeIsCappedAndScaled) {
    engine.SetTimeScale(2.0f);
    engine.Frame(5.0);
    EXPECT_NEAR(engine.unscaledDeltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(engine.deltaTime(), 2.0 / 3.0, 1e-6);
    engine.SetTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(engine.timeScale(), 2.0f) << "a negative scale is refused";
}

}  // namespace

// Recorder has no such line, and the frame hook test relies on it still getting all of its hooks.
LOCKHAUL_COMPONENT(LateOnly);
LOCKHAUL_COMPONENT(InheritsUpdate);

}  // namespace lockhaul

namespace lockhaul {
namespace {

// A second copy of a service removes its whole object during its own Awake.
class SelfRemover : public Component {
public:
    // A Ref tests false once its component is destroyed, so an instance from an engine that is
    // gone does not count as present.
    static inline Ref<SelfRemover> Instance;
    void Awake() override {
        if (Instance) {
            Engine::Current().DestroyImmediate(&gameObject());
            // DestroyImmediate has freed this component, so no member may be touched after it.
            return;
        }
        Instance = this;
    }
};

// Awake runs inside AddComponent, so the second component is already freed when the call is about
// to return. It must give null instead of a dangling pointer, and the first instance must stay
// registered.
TEST(LifecycleSelfRemovalTest, AddComponentReturnsNullWhenItsAwakeDestroyedIt) {
    Engine engine;
    auto* first = engine.CreateObject("First")->AddComponent<SelfRemover>();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(engine.CreateObject("Second")->AddComponent<SelfRemover>(), nullptr);
    EXPECT_EQ(engine.FindObject("Second"), nullptr);
    EXPECT_EQ(SelfRemover::Instance.Get(), first);
}

// Objects built outside the engine do not wake in AddComponent; Adopt wakes them in batch order.
// "Later" can already be found by path when Sweeper wakes, so it is destroyed before its own turn
// and Adopt has to step over it.
TEST(LifecycleSelfRemovalTest, ARootDestroyedByAnEarlierAwakeOfTheSameFileIsSkipped) {
    Log::SetEcho(false);
    class Sweeper : public Component {
    public:
        void Awake() override {
            Engine::Current().DestroyImmediate(Engine::Current().FindByPath("Later"));
        }
    };
    Engine engine;
    std::vector<std::unique_ptr<GameObject>> batch;
    batch.push_back(std::make_unique<GameObject>("Sweeper"));
    batch.back()->AddComponent<Sweeper>();
    batch.push_back(std::make_unique<GameObject>("Later"));
    auto* later = batch.back()->AddComponent<Recorder>();
    later->label = "later";
    // This test has no fixture to empty the shared list, so earlier tests' calls are dropped here.
    calls.clear();
    // Takes ownership of the batch. The pointer in later is dangling after this call.
    engine.Adopt(std::move(batch), engine.activeSceneId());
    EXPECT_EQ(engine.FindByPath("Later"), nullptr);
    EXPECT_EQ(engine.FindByPath("Sweeper") != nullptr, true);
    EXPECT_TRUE(calls.empty()) << "the destroyed root never wakes";
    Log::SetEcho(true);
}

}  // namespace
}  // namespace lockhaul
