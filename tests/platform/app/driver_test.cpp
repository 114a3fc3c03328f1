#include <gtest/gtest.h>

#include <sstream>

#include "platform/app/automation_driver.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

class DriverProbe : public Component {
public:
    static inline Ref<DriverProbe> Instance;
    int count = 3;
    float speed = 0.1f;
    std::string label = "a \"b\"";
    void Awake() override { Instance = this; }
    void Add(int n) { count += n; }
    bool IsBig() const { return count > 10; }
    void Quit() { Application::Quit(); }
};

LOCKHAUL_COMPONENT(DriverProbe, field("count", &DriverProbe::count),
                   field("speed", &DriverProbe::speed), field("label", &DriverProbe::label),
                   operation("Add", &DriverProbe::Add), operation("IsBig", &DriverProbe::IsBig),
                   operation("Quit", &DriverProbe::Quit), instance(&DriverProbe::Instance));

namespace {

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        Application::ResetQuit();
        GameObject* root = engine.CreateObject("Root");
        root->SetTag("Player");
        engine.CreateObject("Child", &root->transform())->AddComponent<DriverProbe>();
        engine.CreateObject("Hidden")->SetActive(false);
    }
    void TearDown() override {
        Log::SetEcho(true);
        Application::ResetQuit();
    }
    // Runs a script; returns the answers, one per line.
    std::vector<std::string> Run(const std::string& script, int* exitCode = nullptr) {
        AutomationDriver driver(engine, 1.0 / 60.0);
        std::istringstream in(script);
        std::ostringstream out;
        const int code = driver.Run(in, out);
        if (exitCode) {
            *exitCode = code;
        }
        std::vector<std::string> lines;
        std::istringstream answers(out.str());
        for (std::string line; std::getline(answers, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    Engine engine;
};

TEST_F(DriverTest, AnswersOneLinePerCommandAndSkipsBlanksAndComments) {
    const auto answers = Run("\n# a comment\nframes 3\n   \ntime\nscene\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "ok");
    EXPECT_EQ(answers[1], "ok {\"frame\":3,\"realtime\":0.05,\"time\":0.05,\"timeScale\":1}");
    EXPECT_EQ(answers[2], "ok ");
}

TEST_F(DriverTest, GetCallAndInstanceReachRegisteredMembers) {
    const auto answers = Run(
        "get DriverProbe.count\n"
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
        {"call DriverProbe.Add \"x\"", "error argument must be an integer"},
        {"call DriverProbe.Add {", "error the argument is not a JSON value: {"},
        {"call DriverProbe.IsBig 3", "error IsBig takes no argument"},
        {"active Nowhere", "error no object Nowhere"},
        {"pref set K int 1.5", "error usage: pref set KEY int N (a 32-bit integer)"},
        {"pref set K int 99999999999", "error usage: pref set KEY int N (a 32-bit integer)"},
        {"pref frob", "error usage: pref get KEY | pref has KEY | pref set KEY int N | pref set KEY string TEXT"},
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
    script += "scene\n";
    const auto answers = Run(script);
    ASSERT_EQ(answers.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(answers[i], cases[i].answer) << cases[i].command;
    }
    EXPECT_EQ(answers.back().substr(0, 2), "ok");
}

TEST_F(DriverTest, ExpectComparesThePreviousAnswerAndSetsTheExitCode) {
    int code = -1;
    auto answers = Run("get DriverProbe.count\nexpect ok 3\n", &code);
    EXPECT_EQ(answers, (std::vector<std::string>{"ok 3", "ok"}));
    EXPECT_EQ(code, 0);
    answers = Run("get DriverProbe.count\nexpect ok 4\nscene\n", &code);
    EXPECT_EQ(answers[1], "error expected ok 4, got ok 3");
    EXPECT_EQ(answers.size(), 3u) << "a failed expect does not stop the run";
    EXPECT_EQ(code, 1);
}

TEST_F(DriverTest, StoredSettingsWithTypesAndAwkwardText) {
    const auto answers = Run(
        "pref get Music\n"
        "pref set Music int 0\n"
        "pref get Music\n"
        "pref set PlayerName string \"  it's \\\"me\\\"  \"\n"
        "pref get PlayerName\n"
        "pref set Plain string two words\n"
        "pref get Plain\n"
        "pref has Music\n"
        "pref has Nothing\n");
    EXPECT_EQ(answers, (std::vector<std::string>{"ok absent", "ok", "ok int 0", "ok",
                                                 "ok string \"  it's \\\"me\\\"  \"", "ok",
                                                 "ok string \"two words\"", "ok true",
                                                 "ok false"}));
}

TEST_F(DriverTest, TreeActiveLogAndQuit) {
    Log::Info("hello");
    Log::Error("trouble");
    const auto answers = Run(
        "tree\nactive Hidden\nactive Root/Child\nlog\ncall DriverProbe.Quit\nscene\n");
    const std::vector<std::string> expected = {
        "Root [Player]", "  Child [Untagged]", "Hidden [Untagged] (inactive)", ".",
        "ok false", "ok true", "info hello", "error trouble", ".", "ok", "exit"};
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
    EXPECT_LT(glm::length(engine.FindByPath("Root/Child")->transform().position()), 1e-5f);
}

TEST_F(DriverTest, BackKeyGoesDownInTheNextFrameOnly) {
    class BackWatcher : public Component {
    public:
        int presses = 0;
        void Update() override { presses += Input::GetKeyDown(Key::Escape) ? 1 : 0; }
    };
    auto* watcher = engine.CreateObject("Watcher")->AddComponent<BackWatcher>();
    Run("key back\nframes 5\n");
    EXPECT_EQ(watcher->presses, 1);
}

}  // namespace
}  // namespace lockhaul
