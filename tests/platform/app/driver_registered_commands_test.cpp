// The commands the platform parts add to the automation driver through the command registry.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/command_registry.hpp"
#include "support/driver_script.hpp"
#include "support/engine_test.hpp"

namespace lockhaul {
namespace {

// Runs scripts on the engine of the shared fixture. The registry is reached through static calls
// and no test here takes a command out again, so the commands added below use their own "probe-"
// names to keep from replacing a real one.
class DriverRegisteredCommandsTest : public testing::EngineTest {
protected:
    std::vector<std::string> Run(const std::string& script) {
        return testing::DriverAnswerLines(engine, script);
    }
};

// Each part registers from its own file; a part whose registrar the linker dropped would leave
// its commands unknown to every script.
TEST_F(DriverRegisteredCommandsTest, EveryPartHasRegisteredItsCommands) {
    for (const char* name : {"click", "type", "audio", "ads", "adnet", "drive", "driving",
                             "screenshot", "render-stats", "autopilot"}) {
        const CommandRegistry::Command* command = CommandRegistry::Find(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->name, name);
    }
}

// The help of a command is its usage, so it starts with the command's name.
TEST_F(DriverRegisteredCommandsTest, EveryRegisteredCommandHasItsUsageAsHelp) {
    for (const CommandRegistry::Command* command : CommandRegistry::All()) {
        // rfind with start position 0 can match only at index 0, so this is a prefix test that
        // yields 0 or npos. The added space keeps a longer name such as "probe-words" from passing
        // as the help of "probe", and means that a command without arguments still needs some text
        // after its name.
        EXPECT_EQ(command->help.rfind(command->name + " ", 0), 0u)
            << command->name << ": " << command->help;
        EXPECT_TRUE(command->run) << command->name;
    }
}

TEST_F(DriverRegisteredCommandsTest, AHandlerGetsTheWordsAndTheRawRestAndAnswersThroughTheDriver) {
    CommandRegistry::Add("probe-words", "probe-words ...",
                         [](CommandContext& context, const std::vector<std::string>& words,
                            const std::string& rest) {
                             std::string joined;
                             for (const std::string& word : words) {
                                 joined += "<" + word + ">";
                             }
                             context.Ok(joined + " rest=" + rest);
                         });
    CommandRegistry::Add("probe-throws", "probe-throws (always throws)",
                         [](CommandContext&, const std::vector<std::string>&, const std::string&) {
                             throw std::runtime_error("gave up");
                         });
    // The words leave out the command's name and lose the doubled blanks, while the rest keeps the
    // blanks between a, b and c but not those before a. The last line has no words at all, so "ok
    // " is followed directly by " rest=", which gives two blanks. It also shows that the run goes
    // on after a handler has thrown.
    const auto answers = Run("probe-words  a  b  c\nprobe-throws\nprobe-words\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], "ok <a><b><c> rest=a  b  c");
    EXPECT_EQ(answers[1], "error probe-throws: gave up");
    EXPECT_EQ(answers[2], "ok  rest=");
}

TEST_F(DriverRegisteredCommandsTest, ALaterRegistrationReplacesTheEarlierOne) {
    auto answerWith = [](const std::string& value) {
        // The value is captured by copy because the handler is called long after the string passed
        // to answerWith is gone.
        return [value](CommandContext& context, const std::vector<std::string>&,
                       const std::string&) { context.Ok(value); };
    };
    CommandRegistry::Add("probe-replaced", "probe-replaced (first)", answerWith("first"));
    CommandRegistry::Add("probe-replaced", "probe-replaced (again)", answerWith("second"));
    EXPECT_EQ(Run("probe-replaced\n"), std::vector<std::string>{"ok second"});
    // The help has to change together with the handler, or it would describe the replaced command.
    EXPECT_EQ(CommandRegistry::Find("probe-replaced")->help, "probe-replaced (again)");
}

}  // namespace
}  // namespace lockhaul
