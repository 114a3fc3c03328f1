/*
 * Feeds short text scripts to the automation driver and compares its answers, line by line, with
 * the exact text expected. The fixture builds a small scene of three objects, and a probe
 * component on one of them gives the get, call and instance commands registered members to reach.
 * Within a test, the engine and the probe keep their state from one command to the next and from
 * one Run to the next, so the order of the script lines matters. The log, the stored settings and
 * the quit request are reached through static calls, so they are reset before a test starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "support/driver_script.hpp"

namespace lockhaul {

// The starting values are picked for how they print: 0.1f has no exact binary form and comes out
// as 0.100000001, and the quotes in the label have to be escaped in a JSON answer.
class DriverProbe : public Component {
public:
    // Shared by all probes and set again whenever one wakes, so it refers to the probe of the
    // running test once SetUp is done.
    static inline Ref<DriverProbe> Instance;
    int count = 3;
    float speed = 0.1f;
    std::string label = "a \"b\"";
    void Awake() override { Instance = this; }
    void Add(int n) { count += n; }
    void SetSpeed(float value) { speed = value; }
    // Starting from 3, adding 5 gives 8, which is still not above 10, so a script sees false.
    bool IsBig() const { return count > 10; }
    void Quit() { Application::Quit(); }
};

// The strings given here are the names that scripts use. Renaming a C++ member leaves scripts
// working, but changing a string breaks them. Fields are read with get, operations are run with
// call, and the instance entry is what the instance command looks up.
LOCKHAUL_COMPONENT(DriverProbe, field("count", &DriverProbe::count),
                   field("speed", &DriverProbe::speed), field("label", &DriverProbe::label),
                   operation("Add", &DriverProbe::Add),
                   operation("SetSpeed", &DriverProbe::SetSpeed),
                   operation("IsBig", &DriverProbe::IsBig), operation("Quit", &DriverProbe::Quit),
                   instance(&DriverProbe::Instance));

namespace {

using namespace std::string_literals;

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Drops entries recorded by earlier tests, which would otherwise show up in the answer of
        // the log command.
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        // A quit left over from an earlier test would end a run before its script is through.
        Application::ResetQuit();
        GameObject* root = engine.CreateObject("Root");
        root->SetTag("Player");
        engine.CreateObject("Child", &root->transform())->AddComponent<DriverProbe>();
        // An inactive object lets the tree and active commands show their other answer.
        engine.CreateObject("Hidden")->SetActive(false);
    }
    void TearDown() override {
        Log::SetEcho(true);
        Application::ResetQuit();
    }
    // Runs a script; returns the answers, one per line.
    std::vector<std::string> Run(const std::string& script, int* exitCode = nullptr) {
        return testing::DriverAnswerLines(engine, script, exitCode);
    }
    Engine engine;
};

TEST_F(DriverTest, AnswersOneLinePerCommandAndSkipsBlanksAndComments) {
    // Of the six lines, two are blank and one is a comment, which leaves three answers. Three
    // frames take 0.05 seconds, so a frame is 1/60 of a second. No scene was loaded, so the scene
    // command has an empty name to give and its answer ends after the blank.
    const auto answers = Run("\n# a comment\nframes 3\n   \ntime\nscene\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "ok");
    EXPECT_EQ(answers[1], "ok {\"frame\":3,\"realtime\":0.05,\"time\":0.05,\"timeScale\":1}");
    EXPECT_EQ(answers[2], "ok ");
}

TEST_F(DriverTest, GetCallAndInstanceReachRegisteredMembers) {
    // A target is either a type alone or an object path, a colon and the type; both reach the same
    // probe here. The second read of count gives 8 because the call before it added 5 to 3. An
    // operation that returns nothing answers a bare "ok".
    const auto answers =
        Run("get DriverProbe.count\n"
            "get Root/Child:DriverProbe.speed\n"
            "get DriverProbe.label\n"
            "call DriverProbe.Add 5\n"
            "get DriverProbe.count\n"
            "call DriverProbe.IsBig\n"
            "instance DriverProbe\n");
    EXPECT_EQ(answers, (std::vector<std::string>{"ok 3", "ok 0.100000001", "ok \"a \\\"b\\\"\"",
                                                 "ok", "ok 8", "ok false", "ok \"Root/Child\""}));
}

TEST_F(DriverTest, MalformedCommandsAnswerAnErrorAndTheRunGoesOn) {
    struct Case {
        const char* command;
        const char* answer;
    };
    // All cases run in one script, in this order. They are refused for different reasons: a wrong
    // form, an unknown name, or a value of the wrong kind or size, such as 99999999999, which is
    // above the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"frames", "error usage: frames N (a whole number of frames)"},
        {"frames -2", "error usage: frames N (a whole number of frames)"},
        {"frames 1.5", "error usage: frames N (a whole number of frames)"},
        {"wait soon", "error usage: wait SECONDS"},
        {"fly away", "error unknown command 'fly'"},
        {"get DriverProbe", "error expected TARGET.member, got 'DriverProbe'"},
        {"get Nope.count", "error no type Nope"},
        {"get DriverProbe.nope", "error no field nope on DriverProbe"},
        {"get Missing/Path:DriverProbe.count", "error no object Missing/Path"},
        {"call DriverProbe.Add", "error Add needs an argument"},
        {"call DriverProbe.Add \"x\"", "error Add: argument must be an integer"},
        {"call DriverProbe.Add {", "error the argument is not a JSON value: {"},
        {"call DriverProbe.IsBig 3", "error IsBig takes no argument"},
        {"active Nowhere", "error no object Nowhere"},
        {"pref set K int 1.5", "error usage: pref set KEY int N (a 32-bit integer)"},
        {"pref set K int 99999999999", "error usage: pref set KEY int N (a 32-bit integer)"},
        {"pref frob",
         "error usage: pref get KEY | pref has KEY | pref set KEY int N | pref set KEY string "
         "TEXT"},
        {"key front", "error usage: key back"},
        {"move Root 1 2", "error usage: move OBJECT x y z [yaw]"},
        {"move Root 1 two 3", "error 'two' is not a number"},
        {"pose tag:Nobody", "error no object tag:Nobody"},
        {"instance Nope", "error no type Nope"},
    };
    std::string script;
    for (const Case& c : cases) {
        script += std::string(c.command) + "\n";
    }
    // A valid command at the end shows that the driver is still answering after all the refusals.
    script += "scene\n";
    const auto answers = Run(script);
    // Stops the test on a wrong count, since the loop below indexes the answers by case number.
    // The extra one is the answer to the scene command.
    ASSERT_EQ(answers.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answers[i], cases[i].answer) << cases[i].command;
    }
    EXPECT_EQ(answers.back().substr(0, 2), "ok");
}

TEST_F(DriverTest, ExpectComparesThePreviousAnswerAndSetsTheExitCode) {
    // Starts at a value that neither outcome gives, so the 0 checked below must have been written
    // by the run.
    int code = -1;
    auto answers = Run("get DriverProbe.count\nexpect ok 3\n", &code);
    EXPECT_EQ(answers, (std::vector<std::string>{"ok 3", "ok"}));
    EXPECT_EQ(code, 0);
    // The count is still 3, so expecting 4 fails. The run answers the scene command all the same
    // and reports the failure again through its exit code.
    answers = Run("get DriverProbe.count\nexpect ok 4\nscene\n", &code);
    EXPECT_EQ(answers[1], "error expected ok 4, got ok 3");
    EXPECT_EQ(answers.size(), 3u) << "a failed expect does not stop the run";
    EXPECT_EQ(code, 1);
}

TEST_F(DriverTest, StoredSettingsWithTypesAndAwkwardText) {
    // The answer names the stored type, so an int and a string that look alike can be told apart.
    // Text in quotes is read as a JSON string, which keeps its outer blanks and escaped quotes;
    // text without quotes is taken as it stands, with its inner blank. Music is stored as 0 and
    // must still count as present.
    const auto answers =
        Run("pref get Music\n"
            "pref set Music int 0\n"
            "pref get Music\n"
            "pref set PlayerName string \"  it's \\\"me\\\"  \"\n"
            "pref get PlayerName\n"
            "pref set Plain string two words\n"
            "pref get Plain\n"
            "pref has Music\n"
            "pref has Nothing\n");
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "ok absent", "ok", "ok int 0", "ok", "ok string \"  it's \\\"me\\\"  \"",
                           "ok", "ok string \"two words\"", "ok true", "ok false"}));
}

TEST_F(DriverTest, TreeActiveLogAndQuit) {
    Log::Info("hello");
    Log::Error("trouble");
    // The tree and log commands answer with several lines, so a line holding only "." marks the
    // end of the block. The call that quits still gets its "ok", then "exit" is written and the
    // scene command never runs.
    const auto answers =
        Run("tree\nactive Hidden\nactive Root/Child\nlog\ncall DriverProbe.Quit\nscene\n");
    const std::vector<std::string> expected = {"Root [Player]",
                                               "  Child [Untagged]",
                                               "Hidden [Untagged] (inactive)",
                                               ".",
                                               "ok false",
                                               "ok true",
                                               "info hello",
                                               "error trouble",
                                               ".",
                                               "ok",
                                               "exit"};
    EXPECT_EQ(answers, expected) << "the game quitting ends the run after the running command";
}

TEST_F(DriverTest, PoseAndMovePlaceObjects) {
    const auto answers = Run("move tag:Player 1 2 3 90\npose Root\nmove Root/Child at Hidden\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "ok");
    // A right turn of 90 degrees faces +X.
    EXPECT_EQ(answers[1].substr(0, 19), "ok {\"forward\":[1,0,");
    EXPECT_NE(answers[1].find("\"position\":[1,2,3]"), std::string::npos);
    EXPECT_NE(answers[1].find("\"up\":[0,1,0]"), std::string::npos);
    EXPECT_EQ(answers[2], "ok");
    // Hidden still has the pose it was created with, at the origin, so a length near zero means
    // Child was put there. The tolerance allows for float rounding.
    EXPECT_LT(glm::length(engine.FindByPath("Root/Child")->transform().position()), 1e-5f);
}

TEST_F(DriverTest, LinesOfOnlyBlanksOfAnyKindAreSkipped) {
    // Vertical tab, form feed and carriage return are blanks to the word splitter as well.
    const auto answers = Run("\v\n\f\n \r \n\v\f \t\n\r\r\nframes\v2\nscene\n");
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", "ok "}));
}

TEST_F(DriverTest, NumbersAreWholeWordsWithinTheirRange) {
    // The command is a std::string, not a C string, because some cases contain a zero byte, which
    // would cut a C string short.
    struct Case {
        std::string command;
        const char* answer;
    };
    // Where a digit follows the zero byte, the literal is split in two, since "\00" would be read
    // as one octal escape. A parser that stopped at the zero byte would accept "frames 2". The
    // value 1e19 is too large for a signed 64-bit integer, 2147483648 is one above the 32-bit
    // maximum, and 18446744073709551615 would become -1 if merely cut to 32 bits. The get and pose
    // rows must stay after the commands they check, as they show that a refused command changed
    // nothing.
    const Case cases[] = {
        {"frames \0"s, "error usage: frames N (a whole number of frames)"},
        {"frames 2\0"
         "0"s,
         "error usage: frames N (a whole number of frames)"},
        {"frames 1e15", "error frames: N is at most 10000000"},
        {"frames 1e19", "error frames: N is at most 10000000"},
        {"wait 2\0"
         "000000"s,
         "error usage: wait SECONDS"},
        {"wait 1e300", "error wait: SECONDS is at most 86400"},
        {"wait-scene Nowhere 1e300", "error wait-scene: SECONDS is at most 86400"},
        {"pref set K int 7\0junk"s, "error usage: pref set KEY int N (a 32-bit integer)"},
        {"pref get K", "ok absent"},
        {"call DriverProbe.Add 18446744073709551615",
         "error Add: argument 18446744073709551615 is outside the 32-bit integer range"},
        {"call DriverProbe.Add 2147483648",
         "error Add: argument 2147483648 is outside the 32-bit integer range"},
        {"call DriverProbe.Add -1e300",
         "error Add: argument -1e+300 is outside the 32-bit integer range"},
        {"call DriverProbe.Add 5e9",
         "error Add: argument 5000000000.0 is outside the 32-bit integer range"},
        {"get DriverProbe.count", "ok 3"},
        {"call DriverProbe.SetSpeed 1e39",
         "error SetSpeed: argument 1e+39 is outside the float range"},
        {"get DriverProbe.speed", "ok 0.100000001"},
        {"move Root 1e39 0 0", "error move: x, y and z are metres from -100000 to 100000"},
        {"move Root 0 -3e38 0", "error move: x, y and z are metres from -100000 to 100000"},
        {"move Root 0 0 0 1e39", "error move: yaw is degrees from -100000 to 100000"},
        {"move Root 0 nan 0", "error 'nan' is not a number"},
        {"pose Root",
         "ok {\"forward\":[0,0,1],\"position\":[0,0,0],\"right\":[1,0,0],\"up\":[0,1,0]}"},
    };
    std::string script;
    for (const Case& c : cases) {
        script += c.command + "\n";
    }
    const auto answers = Run(script);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answers[i], cases[i].answer) << cases[i].command;
    }
    // The waits count as well: refusing one only after running some frames would show up here.
    EXPECT_EQ(engine.frameCount(), 0) << "no refused command ran a frame";
}

TEST_F(DriverTest, ValuesAreValidJsonEvenWhenAFloatIsNotFinite) {
    // JSON has no way to write infinity or NaN, so such a number must come out as null. Only x is
    // spoiled in the position below, and y and z must keep their values.
    DriverProbe::Instance->speed = std::numeric_limits<float>::infinity();
    engine.FindByPath("Root")->transform().SetPosition(Vec3(std::nanf(""), 1, 2));
    const auto answers = Run("get DriverProbe.speed\npose Root\ntime\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "ok null");
    for (const std::string& answer : answers) {
        ASSERT_EQ(answer.substr(0, 3), "ok ");
        // With exceptions turned off, parse returns a discarded value for bad JSON, so a failure
        // is reported together with the answer that caused it.
        EXPECT_FALSE(nlohmann::json::parse(answer.substr(3), nullptr, false).is_discarded())
            << answer;
    }
    EXPECT_NE(answers[1].find("\"position\":[null,1,2]"), std::string::npos) << answers[1];
}

TEST_F(DriverTest, EveryAnswerStaysOneLineWithBadValuesQuotedShort) {
    engine.CreateObject("two\nlines");
    // Written out raw, this entry would take three lines, and its last one, a lone ".", would look
    // like the end of the log block.
    Log::Error("first\nsecond\r\n.");
    const std::string longWord(5000, 'x');
    // The line break after "two" belongs to the script, so "tree two" and "lines" are two separate
    // commands. The log gives two lines and the other four commands one each, six in all.
    const auto answers = Run("log\ntree two\nlines\nfr\x01ob\n" + longWord + "\n");
    ASSERT_EQ(answers.size(), 6u) << "one line per log entry, then the end of each block";
    EXPECT_EQ(answers[0], "error first\\nsecond\\r\\n.");
    EXPECT_EQ(answers[1], ".");
    EXPECT_EQ(answers[2], "error no object two");
    EXPECT_EQ(answers[3], "error unknown command 'lines'");
    EXPECT_EQ(answers[4], "error unknown command 'fr\\x01ob'");
    // The 31 characters are the 23 up to and including the quote, plus eight of the 5000 x's. The
    // size check then shows that the word was cut.
    EXPECT_EQ(answers[5].substr(0, 31), "error unknown command 'xxxxxxxx");
    EXPECT_LT(answers[5].size(), 200u);
    const auto tree = Run("tree\n");
    EXPECT_NE(std::find(tree.begin(), tree.end(), "two\\nlines [Untagged]"), tree.end());
}

TEST_F(DriverTest, BackKeyGoesDownInTheNextFrameOnly) {
    class BackWatcher : public Component {
    public:
        int presses = 0;
        // Counts frames instead of setting a flag, so a key that stayed down for all five frames
        // would give 5 and a key press that got lost would give 0.
        void Update() override { presses += Input::GetKeyDown(Key::Escape) ? 1 : 0; }
    };
    auto* watcher = engine.CreateObject("Watcher")->AddComponent<BackWatcher>();
    Run("key back\nframes 5\n");
    EXPECT_EQ(watcher->presses, 1);
}

}  // namespace
}  // namespace lockhaul
