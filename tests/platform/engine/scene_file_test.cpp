/*
 * Loads scenes and templates from JSON in temporary assets and checks the objects, references,
 * events and error messages that result. The component and record types below are registered under
 * string names, and the scene texts use those same names, so both sides must change together. The
 * fixture writes its files before each of its tests; a test then loads a scene through the engine,
 * or loads a Prefab and instantiates it, and reads the log when a load is refused. Tests of
 * refused scenes also check that the scene already running stays in place.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {

// A plain struct and not a component; its registration lets it be read from a nested JSON object,
// here as an element of Board::stops.
struct Stop {
    std::string label;
    Vec3 point{0, 0, 0};
    int seconds = 0;
};

enum class Mood { Calm, Angry };

// Carries the kinds of field that a scene file can set in these tests: numbers, an enum, a flag,
// text, a colour, references, a list of records and an event. The operations record what was
// called on them, so a test can see the effect of an event.
class Board : public Component {
public:
    int count = 0;
    Mood mood = Mood::Calm;
    float speed = 0;
    bool open = false;
    std::string title;
    Color tint;
    Ref<GameObject> target;
    // The file names an object here, and the reference ends up at that object's Board.
    Ref<Board> peer;
    std::vector<Stop> stops;
    Event onPress;
    // Filled by Hear and Ping in the order they are called, which shows the order of an event's
    // calls.
    std::vector<std::string> heard;
    // One counter for all boards in the process, so a test that reads it has to reset it first.
    static inline int awakeCount = 0;
    void Awake() override { ++awakeCount; }
    void Hear(std::string text) { heard.push_back(text); }
    void Ping() { heard.push_back("ping"); }
    int Twice(int value) { return value * 2; }
};

LOCKHAUL_RECORD(Stop, field("label", &Stop::label), field("point", &Stop::point),
                field("seconds", &Stop::seconds));
// These strings are the keys used in scene files and in registry lookups. The fields heard and
// awakeCount are left out, so a file cannot set them. The three operations differ in what they
// take: Hear a text, Ping nothing, Twice an integer.
LOCKHAUL_COMPONENT(Board, field("count", &Board::count), field("mood", &Board::mood),
                   field("speed", &Board::speed), field("open", &Board::open),
                   field("title", &Board::title), field("tint", &Board::tint),
                   field("target", &Board::target), field("peer", &Board::peer),
                   field("stops", &Board::stops), field("onPress", &Board::onPress),
                   operation("Hear", &Board::Hear), operation("Ping", &Board::Ping),
                   operation("Twice", &Board::Twice));

namespace {

// Root's board refers to Root/Child and Other, which both stand later in the text, so references
// can be resolved only once those objects exist. The last entry is an instance of a template with
// its own name and position.
const char* kScene = R"({
  "objects": [
    {"name": "Root", "tag": "Player", "position": [1, 2, 3],
     "components": [{"type": "Board", "count": 7, "speed": 2.5, "open": true, "title": "hi \"there\"",
                     "tint": "#FF800080", "target": "Root/Child", "peer": "Other",
                     "stops": [{"label": "gate", "point": [4, 5, 6], "seconds": 10800}],
                     "onPress": [{"target": "Other", "component": "Board", "operation": "Hear",
                                  "argument": "hello"},
                                 {"target": "Other", "component": "Board", "operation": "Ping"}]}],
     "children": [{"name": "Child", "active": false}]},
    {"name": "Other", "components": [{"type": "Board"}]},
    {"prefab": "widget", "name": "WidgetCopy", "position": [0, 9, 0]}
  ]
})";

// The target path starts with the template's own root name. It must still lead to the right Knob
// when an instance is renamed or when several copies exist.
const char* kWidget = R"({
  "objects": [
    {"name": "Widget", "components": [{"type": "Board", "target": "Widget/Knob"}],
     "children": [{"name": "Knob"}]}
  ]
})";

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Drops lines recorded before this test, so LastError cannot return an error from an
        // earlier one.
        Log::TakeRecorded();
        assets.Write("scenes/Main.json", kScene);
        assets.Write("prefabs/widget.json", kWidget);
        assets.Write("scenes/Second.json", R"({"objects": [{"name": "Second"}]})");
    }
    void TearDown() override { Log::SetEcho(true); }
    // Takes all recorded lines and returns the text of the last error, or an empty string if there
    // is none. The call empties the record, so a second call finds only newer errors; keep the
    // result if it is needed twice.
    std::string LastError() {
        std::string last;
        for (const auto& line : Log::TakeRecorded()) {
            if (line.level == Log::Level::Error) {
                last = line.text;
            }
        }
        return last;
    }
    // Declared before the engine and therefore destroyed after it, so the files outlast the
    // engine.
    testing::TempAssets assets;
    Engine engine;
};

TEST_F(SceneFileTest, FieldsReferencesRecordsAndEventsAreSetFromTheFile) {
    // The text after << is evaluated only when the assertion fails, so a successful load does not
    // empty the record here.
    ASSERT_TRUE(engine.LoadScene("Main")) << LastError();
    GameObject* root = engine.FindByPath("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->transform().position(), Vec3(1, 2, 3));
    auto* board = root->GetComponent<Board>();
    EXPECT_EQ(board->count, 7);
    EXPECT_FLOAT_EQ(board->speed, 2.5f);
    EXPECT_TRUE(board->open);
    EXPECT_EQ(board->title, "hi \"there\"");
    // In #FF800080 the second and fourth pairs are 80 hex, which is 128, so green and alpha are
    // both 128 / 255.
    EXPECT_NEAR(board->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(board->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(board->target.Get(), engine.FindByPath("Root/Child"));
    // Child is inactive in the file, yet the reference to it was resolved.
    EXPECT_FALSE(board->target->activeSelf());
    auto* other = engine.FindByPath("Other")->GetComponent<Board>();
    EXPECT_EQ(board->peer.Get(), other);
    ASSERT_EQ(board->stops.size(), 1u);
    EXPECT_EQ(board->stops[0].label, "gate");
    EXPECT_EQ(board->stops[0].point, Vec3(4, 5, 6));
    EXPECT_EQ(board->stops[0].seconds, 10800);
    // Both calls run in file order: Hear with its stored argument, then Ping without one.
    board->onPress.Invoke();
    EXPECT_EQ(other->heard, (std::vector<std::string>{"hello", "ping"}));
}

TEST_F(SceneFileTest, TemplateCopiesPointIntoThemselves) {
    ASSERT_TRUE(engine.LoadScene("Main"));
    std::string error;
    auto prefab = Assets::Load<Prefab>("widget", error);
    ASSERT_TRUE(prefab) << error;
    GameObject* a = engine.Instantiate(*prefab);
    GameObject* b = engine.Instantiate(*prefab);
    ASSERT_TRUE(a && b);
    // The two copies hold objects of the same names, so each target is compared with the copy's
    // own first child; a search by name alone could give both the same Knob.
    EXPECT_EQ(a->GetComponent<Board>()->target.Get(), &a->transform().GetChild(0)->gameObject());
    EXPECT_EQ(b->GetComponent<Board>()->target.Get(), &b->transform().GetChild(0)->gameObject());
    GameObject* inScene = engine.FindByPath("WidgetCopy");
    ASSERT_NE(inScene, nullptr);
    EXPECT_EQ(inScene->transform().position(), Vec3(0, 9, 0));
    // The template says Widget/Knob but the instance is called WidgetCopy, so the first part of
    // the path stands for the root of the copy, whatever its name.
    EXPECT_EQ(inScene->GetComponent<Board>()->target.Get(), engine.FindByPath("WidgetCopy/Knob"));
}

TEST_F(SceneFileTest, DamagedTemplatesAreRefusedWhenLoadedNotWhenBuilt) {
    // The text, and the error it gets.
    const std::pair<const char*, const char*> cases[] = {
        {"{not json", "bad0.json: not valid JSON"},
        {R"({"objects": 3})", "bad1.json: needs an \"objects\" array"},
        {R"({"objects": []})", "bad2.json: a template needs exactly one root object"},
        {R"({"objects": [{"name": "A"}, {"name": "B"}]})",
         "bad3.json: a template needs exactly one root object"},
        {R"([{"objects": [{"name": "A"}]}])", "bad4.json: needs an \"objects\" array"},
        {R"("objects")", "bad5.json: needs an \"objects\" array"},
        // As a parse keeps the last of a key written twice.
        {R"({"objects": [{"name": "A"}], "objects": {}})", "bad6.json: needs an \"objects\" array"},
        {R"({"objects": [{"name": "A"}]} trailing)", "bad7.json: not valid JSON"},
    };
    // Row i is written as bad<i>.json and the expected text contains that name, so a row inserted
    // in the middle would shift the names of those after it.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "bad" + std::to_string(i);
        assets.Write("prefabs/" + name + ".json", cases[i].first);
        std::string error;
        EXPECT_FALSE(Assets::Load<Prefab>(name, error)) << cases[i].first;
        EXPECT_EQ(error, cases[i].second);
    }
    // Only the top level's "objects" counts, the last one when written twice.
    const std::pair<const char*, const char*> fine[] = {
        {R"({"objects": [{"name": "A"}, {"name": "B"}], "objects": [{"name": "Last"}]})", "Last"},
        {R"({"meta": {"objects": []}, "objects": [{"name": "Nested", "objects": [1, 2]}]})",
         "Nested"},
        {R"({"objects": [{"name": "Deep", "children": [{"name": "X"}, {"name": "Y"}]}]})", "Deep"},
    };
    for (size_t i = 0; i < std::size(fine); ++i) {
        const std::string name = "fine" + std::to_string(i);
        assets.Write("prefabs/" + name + ".json", fine[i].first);
        std::string error;
        auto prefab = Assets::Load<Prefab>(name, error);
        ASSERT_TRUE(prefab) << fine[i].first << ": " << error;
        GameObject* copy = engine.Instantiate(*prefab);
        ASSERT_NE(copy, nullptr) << LastError();
        EXPECT_EQ(copy->name(), fine[i].second);
    }
    // A loaded template is built from what the file said then, whatever it says now.
    std::string error;
    auto prefab = Assets::Load<Prefab>("widget", error);
    ASSERT_TRUE(prefab) << error;
    assets.Write("prefabs/widget.json", "{not json");
    GameObject* copy = engine.Instantiate(*prefab);
    ASSERT_NE(copy, nullptr) << LastError();
    EXPECT_EQ(copy->name(), "Widget");
    EXPECT_EQ(copy->GetComponent<Board>()->target.Get(),
              &copy->transform().GetChild(0)->gameObject());
}

TEST_F(SceneFileTest, DamagedFilesNameTheFileAndEntryAndKeepTheCurrentScene) {
    ASSERT_TRUE(engine.LoadScene("Second"));
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each expected text is a fragment of the message, often the path from the root array to the
    // bad field. The numbers sit just outside their types: -2147483649 is one below the smallest
    // 32-bit int, and 4294967296 is 2^32, which would wrap to 0 and pass for Calm. 1e39 is above
    // the largest float, about 3.4e38.
    const Case cases[] = {
        {"{not json", "Broken.json: not valid JSON"},
        {R"({"objects": 3})", "Broken.json: needs an \"objects\" array"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "objects[0]/components[0]: no component type 'Nope'"},
        {R"({"objects": [{"name": "A", "children": [{"components": [{"type": "Board", "count": "x"}]}]}]})",
         "objects[0]/children[0]/components[0].count: expected an integer"},
        {R"({"objects": [{"components": [{"type": "Board", "target": "Missing/Path"}]}]})",
         "objects[0]/components[0].target: no object 'Missing/Path'"},
        {R"({"objects": [{"components": [{"type": "Board", "nope": 1}]}]})",
         "'Board' has no field 'nope'"},
        {R"({"objects": [{"components": [{"type": "Board", "onPress": [{"target": "X", "component": "Board", "operation": "Ping"}]}]}]})",
         "onPress: [0]: no object 'X'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Board", "onPress": [{"target": "X", "component": "Board", "operation": "Fly"}]}]}]})",
         "'Board' has no operation 'Fly'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Board", "onPress": [{"target": "X", "component": "Board", "operation": "Hear", "argument": 5}]}]}]})",
         "argument must be a string"},
        {R"({"objects": [{"prefab": "missing"}]})", "objects[0]: no asset 'missing'"},
        {R"({"objects": [{"prefab": "../scenes/Second"}]})", "is not a valid asset name"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "objects[0]: expected a position"},
        {R"({"objects": [{"components": [{"type": "Board", "count": 18446744073709551615}]}]})",
         "objects[0]/components[0].count: integer 18446744073709551615 is out of range"},
        {R"({"objects": [{"components": [{"type": "Board", "count": -2147483649}]}]})",
         "objects[0]/components[0].count: integer -2147483649 is out of range"},
        {R"({"objects": [{"components": [{"type": "Board", "mood": 4294967296}]}]})",
         "objects[0]/components[0].mood: integer 4294967296 is out of range"},
        {R"({"objects": [{"components": [{"type": "Board", "stops": [{"seconds": 1e300}]}]}]})",
         "objects[0]/components[0].stops: [0]: seconds: expected an integer, got 1e+300"},
        {R"({"objects": [{"components": [{"type": "Board", "speed": 1e39}]}]})",
         "objects[0]/components[0].speed: number 1e+39 is out of the float range"},
        {R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
         "objects[0]: position: number -1e+39 is out of the float range"},
    };
    for (const Case& c : cases) {
        // The rows share one file name, so each load has to read the file anew to give its own
        // error.
        assets.Write("scenes/Broken.json", c.text);
        EXPECT_FALSE(engine.LoadScene("Broken")) << c.text;
        const std::string error = LastError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        // Name and object are both checked, since a refused load may neither rename the current
        // scene nor clear it.
        EXPECT_EQ(engine.activeSceneName(), "Second");
        EXPECT_NE(engine.FindObject("Second"), nullptr);
    }
}

// A scene of one object and `depth` levels of children below it.
std::string NestedScene(int depth) {
    // Opens one object per level and then closes them in turn, so the result has depth + 1 levels.
    // A depth of 1 gives {"objects": [{"name": "Top", "children": [{"name": "Deeper"}]}]}.
    std::string text = R"({"objects": [{"name": "Top")";
    for (int i = 0; i < depth; ++i) {
        text += R"(, "children": [{"name": "Deeper")";
    }
    for (int i = 0; i < depth; ++i) {
        text += "}]";
    }
    return text + "}]}";
}

TEST_F(SceneFileTest, NestingIsLimitedAndHugeValuesAreQuotedShort) {
    ASSERT_TRUE(engine.LoadScene("Second"));
    // Top and 63 levels below it make 64, the deepest allowed; NestedScene(64) in the table is one
    // too many.
    assets.Write("scenes/Deep.json", NestedScene(63));
    ASSERT_TRUE(engine.LoadScene("Deep")) << "64 levels of objects are allowed: " << LastError();
    const std::string tooDeep = NestedScene(20000);
    // An integer field is given an array 100,000 levels deep, so the message has to quote the
    // value without writing it all out.
    const std::string deepValue = R"({"objects": [{"components": [{"type": "Board", "count": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {NestedScene(64), "objects nested more than 64 deep"},
        {tooDeep, "Broken.json: objects[0]/children[0]/children[0]/children[0]/"},
        {tooDeep, "objects nested more than 64 deep"},
        {deepValue, "Broken.json: objects[0]/components[0].count: expected an integer, got [[[[["},
        // A template's objects count from the depth of its instance.
        {R"({"objects": [{"children": [{"children": [{"prefab": "tower"}]}]}]})",
         "objects nested more than 64 deep"},
    };
    // Alone, this template has 63 levels and would fit. In the last row its root sits at level 3,
    // so its deepest object is at 3 + 62 = 65.
    assets.Write("prefabs/tower.json", NestedScene(62));
    for (const Case& c : cases) {
        assets.Write("scenes/Broken.json", c.text);
        EXPECT_FALSE(engine.LoadScene("Broken"));
        const std::string error = LastError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error.substr(0, 300);
        // A full path to the first object past the limit takes 10 characters for objects[0] and 12
        // for each of 64 children steps, 778 in all, so the bound leaves room for it.
        EXPECT_LT(error.size(), 1500u) << "a bad value is quoted at bounded length";
        EXPECT_EQ(engine.activeSceneName(), "Deep");
    }
}

TEST_F(SceneFileTest, ASceneThatExpandsPastTheObjectBudgetIsRefused) {
    // Each level of templates holds sixteen copies of the one below: 16^4 = 65536 objects from a
    // few hundred bytes.
    assets.Write("prefabs/fan0.json", R"({"objects": [{"name": "Leaf"}]})");
    // Counting the Fan objects too, the templates expand to 1, 17, 273, 4369 and 69905 objects,
    // each level being 16 times the one below plus 1.
    for (int level = 1; level <= 4; ++level) {
        std::string text = R"({"objects": [{"name": "Fan", "children": [)";
        for (int i = 0; i < 16; ++i) {
            text += std::string(i ? "," : "") + R"({"prefab": "fan)" + std::to_string(level - 1) +
                    "\"}";
        }
        assets.Write("prefabs/fan" + std::to_string(level) + ".json", text + "]}]}");
    }
    // Two copies make 8738 objects, under the limit of 20000, while a single fan4 goes far beyond
    // it.
    assets.Write("scenes/Fan3.json", R"({"objects": [{"prefab": "fan3"}, {"prefab": "fan3"}]})");
    // Root comes first so that the template is entry 1, and the message must point to that entry
    // and not to the start of the file.
    assets.Write("scenes/Fan4.json", R"({"objects": [{"name": "Root"}, {"prefab": "fan4"}]})");
    ASSERT_TRUE(engine.LoadScene("Fan3")) << "2 x 4369 objects fit: " << LastError();
    EXPECT_FALSE(engine.LoadScene("Fan4"));
    const std::string error = LastError();
    EXPECT_NE(error.find("Fan4.json: objects[1]: "), std::string::npos) << error;
    EXPECT_NE(error.find("more than 20000 objects"), std::string::npos) << error;
    EXPECT_EQ(engine.activeSceneName(), "Fan3");
}

TEST_F(SceneFileTest, SceneNamesAreLookedUpAmongShippedFilesOnly) {
    ASSERT_TRUE(engine.LoadScene("Second"));
    // Second does exist, but only its bare name finds it: a folder, an extension or a step upward
    // in front of it makes the name unknown.
    for (const char* name : {"../scenes/Second", "scenes/Second", "Nope", "", "Second.json",
                             "..\\Second", "/etc/passwd"}) {
        // A refused name gives a finished operation with its error already set, so a caller need
        // not wait for a frame to learn of it.
        auto op = engine.LoadSceneAsync(name);
        EXPECT_TRUE(op->isDone) << name;
        EXPECT_FALSE(op->error.empty()) << name;
        EXPECT_NE(LastError().find("is not in the build"), std::string::npos) << name;
        // Runs a frame to show that nothing was queued that would replace the scene later.
        engine.Frame(0.01);
        EXPECT_EQ(engine.activeSceneName(), "Second");
    }
}

TEST_F(SceneFileTest, AsyncLoadReportsProgressThenReplacesTheSceneKeepingPersistentObjects) {
    ASSERT_TRUE(engine.LoadScene("Second"));
    GameObject* keeper = engine.CreateObject("Keeper");
    engine.DontDestroyOnLoad(keeper);
    // A Ref can be tested after its object is gone, where a raw pointer would dangle.
    Ref<GameObject> old(engine.FindObject("Second"));
    // Reset just before the load, so that the count covers only boards woken by it.
    Board::awakeCount = 0;
    auto op = engine.LoadSceneAsync("Main");
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.0f);
    std::vector<float> seen;
    // Limited to ten frames, so a load that never finishes fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 10 && !op->isDone; ++i) {
        engine.Frame(1.0 / 60.0);
        seen.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_TRUE(op->error.empty());
    // The load takes three frames. Progress reaches 1 in the same frame that sets isDone, since
    // the loop stops right after that value.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.9f, 1.0f}));
    EXPECT_EQ(engine.activeSceneName(), "Main");
    EXPECT_FALSE(old);
    EXPECT_TRUE(Ref<GameObject>(keeper));
    // The kept object stands before the roots of the new scene.
    EXPECT_EQ(engine.Roots().front(), keeper);
    EXPECT_EQ(Board::awakeCount, 3) << "Root, Other and the template copy";
}

TEST_F(SceneFileTest, RegistryReadsFieldsAndCallsOperationsByName) {
    ASSERT_TRUE(engine.LoadScene("Main"));
    auto* board = engine.FindByPath("Root")->GetComponent<Board>();
    const TypeInfo* info = Registry::Find("Board");
    ASSERT_NE(info, nullptr);
    // Reading a reference gives back a path, the form in which the file wrote it.
    EXPECT_EQ(info->FindField("target")->get(static_cast<Component*>(board)), "Root/Child");
    EXPECT_EQ(info->FindField("stops")->get(static_cast<Component*>(board))[0]["seconds"], 10800);
    OpArg arg;
    // ConvertArgument returns an empty string on success and a message on failure; the converted
    // value goes into arg.
    ASSERT_TRUE(Registry::ConvertArgument(21, ArgKind::Int, arg).empty());
    Json result;
    // Calls Twice by name with 21; its return value comes back as JSON through the last parameter.
    ASSERT_TRUE(Registry::SafeCall(*info->FindOperation("Twice"), *board, arg, &result));
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(Registry::ConvertArgument("x", ArgKind::Int, arg).empty());
    // A number with a fraction is refused for an integer argument, not rounded.
    EXPECT_FALSE(Registry::ConvertArgument(1.5, ArgKind::Int, arg).empty());
}

TEST(RegistryArgumentTest, NumbersOutsideTheArgumentTypeAreRefusedNotWrapped) {
    struct Case {
        Json value;
        ArgKind kind;
        OpArg expected;  // monostate: refused
    };
    // The first row is 2^64 - 1, which would become -1 if cut to 32 bits, and the next two lie one
    // step outside the int range. -9.3e18 is below even the 64-bit minimum of about -9.22e18. A
    // whole number written as 2147483647.0 is accepted, and the last row fits a float although it
    // is rounded.
    const Case cases[] = {
        {Json(18446744073709551615ull), ArgKind::Int, std::monostate{}},
        {Json(2147483648ll), ArgKind::Int, std::monostate{}},
        {Json(-2147483649ll), ArgKind::Int, std::monostate{}},
        {Json(1e300), ArgKind::Int, std::monostate{}},
        {Json(-9.3e18), ArgKind::Int, std::monostate{}},
        {Json(2147483647.0), ArgKind::Int, OpArg(2147483647)},
        {Json(-2147483648ll), ArgKind::Int, OpArg(INT32_MIN)},
        {Json(1e39), ArgKind::Float, std::monostate{}},
        {Json(-1e300), ArgKind::Float, std::monostate{}},
        {Json(3e38), ArgKind::Float, OpArg(3e38f)},
        {Json(18446744073709551615ull), ArgKind::Float, OpArg(1.8446744e19f)},
    };
    for (const Case& c : cases) {
        OpArg arg;
        const std::string error = Registry::ConvertArgument(c.value, c.kind, arg);
        // An expected monostate means that the value is refused, so only the message is checked
        // and not what arg holds.
        if (std::holds_alternative<std::monostate>(c.expected)) {
            EXPECT_NE(error.find("is outside the"), std::string::npos) << c.value << ": " << error;
        } else {
            EXPECT_EQ(error, "") << c.value;
            // Comparing variants checks the type held as well as the value, so an int in place of
            // a float would fail.
            EXPECT_EQ(arg, c.expected) << c.value;
        }
    }
}

}  // namespace
}  // namespace lockhaul
