/*
 * Reads commands line by line, carries them out on the engine and writes an answer to each. Run
 * feeds Execute, which handles expect and quit itself, then tries CommandRegistry and last
 * RunBuiltIn, so a registered command wins over a built-in of the same name. Among the built-ins,
 * frames, wait and wait-scene advance the game through RunFrame; the others act between two
 * frames. Answer keeps the latest text in lastAnswer_ for a following expect, and finished_ ends
 * both the command loop and the frame loops.
 */
#include "platform/app/automation_driver.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/app/driver_targets.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/command_registry.hpp"
#include "platform/engine/command_words.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/quoted_value.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

// The longest run of frames one command may ask for (about 46 hours at 60 frames a second), and
// the longest wait: a script that means more is mistaken, and would never end.
constexpr double kMaxFrames = 10'000'000;
constexpr double kMaxWaitSeconds = 86'400;
// How far `move` may put an object: far beyond the county, near enough for float positions to
// stay precise in the physics.
constexpr double kMaxMoveMetres = 100'000;

// A finite number written as the whole word: an embedded NUL or trailing text is no number.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // Empty text needs its own test: strtod would leave end at the start, which is also the end,
    // and pass it as 0. The finite test refuses "inf", "nan" and an overflow such as "1e999", all
    // of which strtod reads to the last character.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// Writes a parent before its children, indented two spaces a level, so an object at depth 2 starts
// after four. Inactive objects are marked but still descended into.
void TreeLines(GameObject& object, int depth, std::vector<std::string>& out) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += object.name() + " [" + object.tag() + "]";
    if (!object.activeInHierarchy()) {
        line += " (inactive)";
    }
    out.push_back(line);
    for (Transform* child : object.transform().children()) {
        TreeLines(child->gameObject(), depth + 1, out);
    }
}

}  // namespace

AutomationDriver::AutomationDriver(Engine& engine, double frameStepSeconds)
    : engine_(engine), frameStep_(frameStepSeconds) {}

// The answer is remembered even when no stream is set, so expect also works for commands executed
// outside Run. Flushing lets a program at the other end of a pipe read the answer before it sends
// its next command.
void AutomationDriver::Answer(const std::string& line) {
    lastAnswer_ = line;
    if (out_) {
        *out_ << line << '\n';
        out_->flush();
    }
}

// Every answer is one line (a block, one line per entry), whatever names and values hold.
void AutomationDriver::Ok() {
    Answer("ok");
}
void AutomationDriver::Ok(const std::string& value) {
    Answer("ok " + OneLine(value));
}
void AutomationDriver::Error(const std::string& message) {
    Answer("error " + OneLine(message));
}

// A lone dot closes the block, even an empty one, so a reader knows where it ends. The whole block
// becomes the last answer; as expect compares a single line, it can match only the empty block,
// with "expect .".
void AutomationDriver::Block(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += OneLine(line) + "\n";
    }
    all += ".";
    Answer(all);
}

void AutomationDriver::RunFrame() {
    // pendingBackKey_ is 1 when the press is due and 2 when the release is due. Each step comes
    // before a frame, so one whole frame sees the key held down.
    if (pendingBackKey_ == 1) {
        Input::PressKey(Key::Escape);
        pendingBackKey_ = 2;
    } else if (pendingBackKey_ == 2) {
        Input::ReleaseKey(Key::Escape);
        pendingBackKey_ = 0;
    }
    if (frameRunner_) {
        frameRunner_(frameStep_);
    } else {
        engine_.Frame(frameStep_);
    }
    // This follows the frame instead of leading it, so a key pressed above has not yet passed
    // through BeginFrame when the frame runs.
    Input::BeginFrame();
    if (Application::quitRequested()) {
        finished_ = true;
    }
}

// Builds compact JSON by hand so that floating-point numbers inside arrays and objects get the
// same short form as single ones. Scripts compare this text exactly, so a change in format breaks
// their expect lines.
std::string AutomationDriver::FormatValue(const nlohmann::json& value) {
    if (value.is_number_float()) {
        // JSON has no infinity or NaN; like nlohmann's own writer, they are written null.
        if (!std::isfinite(value.get<double>())) {
            return "null";
        }
        char buffer[32];
        // Nine significant digits are enough to tell any two floats apart: 0.1f prints as
        // 0.100000001. A whole number loses its point, so 1.0 prints as 1. The longest result,
        // such as -1.23456789e-308, has 16 characters and fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%.9g", value.get<double>());
        return buffer;
    }
    if (value.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) {
            out += (i ? "," : "") + FormatValue(value[i]);
        }
        return out + "]";
    }
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            // The key is formatted as a JSON string so that quotes in it are escaped. nlohmann's
            // default object sorts its keys, so time answers in the order frame, realtime, time,
            // timeScale, whatever order the code lists them in.
            out += (first ? "" : ",") + FormatValue(nlohmann::json(key)) + ":" + FormatValue(item);
            first = false;
        }
        return out + "}";
    }
    // The replace handler puts a substitute character for invalid UTF-8, where the default handler
    // would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int AutomationDriver::Run(std::istream& in, std::ostream& out) {
    out_ = &out;
    std::string line;
    while (!finished_ && std::getline(in, line)) {
        // Lines ending in CR LF leave the CR behind, and it would otherwise become part of the
        // last argument or of the text expect compares.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!Execute(line)) {
            break;
        }
    }
    // The quit command sets finished_ without an application quit request, so "exit" tells the
    // reader that the application itself was asked to quit. It must be written before out_ is
    // cleared.
    if (Application::quitRequested()) {
        Answer("exit");
    }
    out_ = nullptr;
    // Only a failed expect makes the exit code 1. An error answer alone does not, so a script can
    // provoke errors on purpose and expect them.
    return expectFailed_ ? 1 : 0;
}

int AutomationDriver::RunScriptFile(const std::string& path) {
    if (path == "-") {
        return Run(std::cin, std::cout);
    }
    std::ifstream script(path);
    if (!script) {
        Log::Error("Script '" + path + "' cannot be read");
        return 1;
    }
    return Run(script, std::cout);
}

// Returns false when the command loop should stop. Blank lines and # lines give no answer and
// leave lastAnswer_ alone, so they may stand between a command and its expect.
bool AutomationDriver::Execute(const std::string& line) {
    const size_t first = line.find_first_not_of(kCommandBlanks);
    if (first == std::string::npos || line[first] == '#') {
        return true;
    }
    const std::vector<std::string> words = SplitCommandWords(line);
    const std::string& command = words[0];
    const std::vector<std::string> args(words.begin() + 1, words.end());
    const std::string rest = TextAfterWords(line, 1);
    try {
        if (command == "expect") {
            // The whole answer is compared, its "ok" or "error" included: after scene, the line
            // would be "expect ok Splash". The verdict then becomes the last answer itself, so a
            // second expect in a row tests the first one's verdict. A mismatch does not stop the
            // script.
            if (lastAnswer_ == rest) {
                Ok();
            } else {
                const std::string got = lastAnswer_;
                expectFailed_ = true;
                Error("expected " + rest + ", got " + got);
            }
            return true;
        }
        if (command == "quit") {
            Ok();
            finished_ = true;
            return false;
        }
        if (const CommandRegistry::Command* registered = CommandRegistry::Find(command)) {
            registered->run(*this, args, rest);
        } else if (!RunBuiltIn(command, args, rest)) {
            Error("unknown command " + QuotedText(command));
        }
    } catch (const std::exception& e) {
        // A command that throws costs one error answer, and the script goes on with its next line.
        Error(command + ": " + e.what());
    }
    // A command may cause a quit request without running a frame, so RunFrame's own check is not
    // enough.
    if (Application::quitRequested()) {
        finished_ = true;
    }
    return !finished_;
}

// Returns true for every name it knows, even after answering with a usage error. False means that
// nothing was answered, and Execute then reports the unknown command.
bool AutomationDriver::RunBuiltIn(const std::string& command, const std::vector<std::string>& args,
                                  const std::string& rest) {
    if (command == "frames") {
        double n = 0;
        // Parsing as a double lets "1e3" stand for 1000, while floor refuses "2.5". The upper
        // limit is tested before the cast below, which keeps the value within long long.
        if (args.size() != 1 || !ParseNumber(args[0], n) || n < 0 || n != std::floor(n)) {
            Error("usage: frames N (a whole number of frames)");
            return true;
        }
        if (n > kMaxFrames) {
            Error("frames: N is at most " + FormatValue(kMaxFrames));
            return true;
        }
        for (long long i = 0; i < static_cast<long long>(n) && !finished_; ++i) {
            RunFrame();
        }
        Ok();
    } else if (command == "wait") {
        double seconds = 0;
        if (args.size() != 1 || !ParseNumber(args[0], seconds) || seconds < 0) {
            Error("usage: wait SECONDS");
            return true;
        }
        if (seconds > kMaxWaitSeconds) {
            Error("wait: SECONDS is at most " + FormatValue(kMaxWaitSeconds));
            return true;
        }
        // The small slack keeps a rounding error in the clock from costing an extra frame when the
        // time is a hair short of the target. With 0 seconds the target already lies behind, so no
        // frame runs.
        const double until = engine_.realTime() + seconds - 1e-9;
        while (engine_.realTime() < until && !finished_) {
            RunFrame();
        }
        Ok();
    } else if (command == "wait-scene") {
        double seconds = 0;
        if (args.size() != 2 || !ParseNumber(args[1], seconds) || seconds < 0) {
            Error("usage: wait-scene NAME SECONDS");
            return true;
        }
        if (seconds > kMaxWaitSeconds) {
            Error("wait-scene: SECONDS is at most " + FormatValue(kMaxWaitSeconds));
            return true;
        }
        const double until = engine_.realTime() + seconds - 1e-9;
        // The name is tested before each frame, so a scene that is already active answers at once,
        // and 0 seconds makes this a plain test.
        while (engine_.activeSceneName() != args[0] && engine_.realTime() < until && !finished_) {
            RunFrame();
        }
        // Looks at the name again instead of the clock, so a scene that arrives in the very last
        // frame still counts. A quit before it arrives also answers "timeout".
        engine_.activeSceneName() == args[0] ? Ok() : Error("timeout");
    } else if (command == "scene") {
        Ok(engine_.activeSceneName());
    } else if (command == "time") {
        nlohmann::json value = {{"frame", engine_.frameCount()},
                                {"time", engine_.gameTime()},
                                {"realtime", engine_.realTime()},
                                {"timeScale", engine_.timeScale()}};
        Ok(FormatValue(value));
    } else if (command == "timescale") {
        Ok(FormatValue(engine_.timeScale()));
    } else if (command == "quality") {
        Ok(std::to_string(Application::GetQualityLevel()));
    } else if (command == "active") {
        GameObject* object = args.size() == 1 ? engine_.FindByPath(args[0]) : nullptr;
        // A wrong argument count also leaves object null, so usage must be tested first or args[0]
        // could be read from an empty list.
        if (args.size() != 1) {
            Error("usage: active PATH");
        } else if (!object) {
            Error("no object " + args[0]);
        } else {
            Ok(object->activeInHierarchy() ? "true" : "false");
        }
    } else if (command == "text") {
        RunText(args);
    } else if (command == "key") {
        if (args.size() != 1 || args[0] != "back") {
            Error("usage: key back");
            return true;
        }
        // This only arms the key. The script needs two more frames, one for the press and one for
        // the release.
        pendingBackKey_ = 1;
        Ok();
    } else if (command == "tree") {
        std::vector<std::string> lines;
        if (args.empty()) {
            for (GameObject* root : engine_.Roots()) {
                TreeLines(*root, 0, lines);
            }
        } else if (GameObject* object = engine_.FindByPath(rest)) {
            TreeLines(*object, 0, lines);
        } else {
            Error("no object " + rest);
            return true;
        }
        Block(lines);
    } else if (command == "get") {
        RunGet(rest);
    } else if (command == "call") {
        RunCall(rest);
    } else if (command == "instance") {
        const TypeInfo* info = args.size() == 1 ? Registry::Find(args[0]) : nullptr;
        if (args.size() != 1) {
            Error("usage: instance Type");
        } else if (!info) {
            Error("no type " + args[0]);
        } else if (!info->instance) {
            Error(args[0] + " has no class-wide instance");
        } else {
            Component* instance = info->instance();
            // A known type without a live instance is a normal state, answered "ok null" and not
            // as an error.
            Ok(instance ? FormatValue(nlohmann::json(instance->gameObject().Path())) : "null");
        }
    } else if (command == "pref") {
        RunPref(args, rest);
    } else if (command == "log") {
        std::vector<std::string> lines;
        for (const Log::Line& entry : Log::TakeRecorded()) {
            lines.push_back((entry.level == Log::Level::Info ? "info " : "error ") + entry.text);
        }
        Block(lines);
    } else if (command == "urls") {
        Block(Application::TakeOpenedUrls());
    } else if (command == "pose") {
        RunPose(args);
    } else if (command == "move") {
        RunMove(args);
    } else {
        return false;
    }
    return true;
}

void AutomationDriver::RunText(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        Error("usage: text PATH");
        return;
    }
    GameObject* object = engine_.FindByPath(args[0]);
    if (!object) {
        Error("no object " + args[0]);
        return;
    }
    // A text label and an input field both register their text as the field "text".
    for (const auto& component : object->components()) {
        // typeid on the dereferenced component gives its run-time class, under which the registry
        // is searched. The first component with a "text" field answers, so component order decides
        // when there are several.
        const TypeInfo* info = Registry::Find(typeid(*component));
        const FieldInfo* field = info ? info->FindField("text") : nullptr;
        if (field) {
            Ok(FormatValue(field->get(static_cast<Component*>(component.get()))));
            return;
        }
    }
    Error("no text on " + args[0]);
}

void AutomationDriver::RunGet(const std::string& rest) {
    std::string error;
    std::string member;
    Component* component = ResolveTargetMember(engine_, rest, member, error);
    // The resolver splits the text: it returns the component and puts the field name in member, or
    // returns null with the reason in error.
    if (!component) {
        Error(error);
        return;
    }
    const TypeInfo* info = Registry::Find(typeid(*component));
    const FieldInfo* field = info ? info->FindField(member) : nullptr;
    if (!field) {
        Error("no field " + member + " on " + component->typeName());
        return;
    }
    Ok(FormatValue(field->get(component)));
}

void AutomationDriver::RunCall(const std::string& rest) {
    // The first blank ends the target, and what follows is one JSON value that may hold blanks
    // itself. With no blank, substr takes the whole text and the argument is empty.
    const size_t space = rest.find_first_of(kCommandBlanks);
    const std::string target = rest.substr(0, space);
    const std::string argumentText =
        space == std::string::npos ? std::string() : TextAfterWords(rest, 1);
    std::string error;
    std::string member;
    Component* component = ResolveTargetMember(engine_, target, member, error);
    if (!component) {
        Error(error);
        return;
    }
    const TypeInfo* info = Registry::Find(typeid(*component));
    const OperationInfo* op = info ? info->FindOperation(member) : nullptr;
    if (!op) {
        Error("no operation " + member + " on " + component->typeName());
        return;
    }
    OpArg argument;
    if (op->argument != ArgKind::None) {
        if (argumentText.empty()) {
            Error(member + " needs an argument");
            return;
        }
        // The argument is JSON, so a string needs its quotes: "abc" in quotes parses, a bare abc
        // is refused. A literal null is valid JSON and goes on to ConvertArgument.
        const nlohmann::json value = nlohmann::json::parse(argumentText, nullptr, false);
        if (value.is_discarded()) {
            Error("the argument is not a JSON value: " + argumentText);
            return;
        }
        error = Registry::ConvertArgument(value, op->argument, argument);
        if (!error.empty()) {
            Error(member + ": " + error);
            return;
        }
    } else if (!argumentText.empty()) {
        Error(member + " takes no argument");
        return;
    }
    nlohmann::json result;
    if (!Registry::SafeCall(*op, *component, argument, &result)) {
        Error(member + " failed (see the log)");
        return;
    }
    // An operation that leaves the result null answers a bare "ok", so a script cannot tell a null
    // value from no value.
    result.is_null() ? Ok() : Ok(FormatValue(result));
}

// A write the store could not make durable: this run still reads it back, a later start will not.
constexpr const char* kNotSaved = "not saved: kept for this run only (see the log)";

void AutomationDriver::RunPref(const std::vector<std::string>& args, const std::string& rest) {
    if (args.size() >= 2 && args[0] == "get") {
        // The type is asked first so that an absent key is not mistaken for a stored 0 or an empty
        // string.
        switch (Prefs::TypeOf(args[1])) {
            case Prefs::Type::Absent:
                Ok("absent");
                break;
            case Prefs::Type::Int:
                Ok("int " + std::to_string(Prefs::GetInt(args[1])));
                break;
            case Prefs::Type::String:
                Ok("string " + FormatValue(nlohmann::json(Prefs::GetString(args[1]))));
                break;
            case Prefs::Type::Other:
                Ok("other");
                break;
        }
    } else if (args.size() == 2 && args[0] == "has") {
        Ok(Prefs::HasKey(args[1]) ? "true" : "false");
    } else if (args.size() >= 4 && args[0] == "set" && args[2] == "int") {
        double value = 0;
        // The range is tested while the value is still a double, because casting one outside int's
        // range is undefined. A double holds every 32-bit integer exactly, so 2147483647 passes
        // and 2147483648 is refused.
        if (args.size() != 4 || !ParseNumber(args[3], value) || value != std::floor(value) ||
            value < INT32_MIN || value > INT32_MAX) {
            Error("usage: pref set KEY int N (a 32-bit integer)");
            return;
        }
        Prefs::SetInt(args[1], static_cast<int>(value)) ? Ok() : Error(kNotSaved);
    } else if (args.size() >= 3 && args[0] == "set" && args[2] == "string") {
        // Taken from the raw line after "set KEY string", so blanks inside the text survive. A
        // leading quote switches to JSON, which allows escapes such as \n; text that really begins
        // with a quote must therefore be written as a JSON string.
        std::string text = TextAfterWords(rest, 3);
        if (!text.empty() && text.front() == '"') {
            const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
            if (!parsed.is_string()) {
                Error("the quoted text is not a JSON string");
                return;
            }
            text = parsed.get<std::string>();
        }
        Prefs::SetString(args[1], text) ? Ok() : Error(kNotSaved);
    } else {
        Error("usage: pref get KEY | pref has KEY | pref set KEY int N | pref set KEY string TEXT");
    }
}

void AutomationDriver::RunPose(const std::vector<std::string>& args) {
    std::string error;
    GameObject* object = args.size() == 1 ? ResolveObjectSpec(engine_, args[0], error) : nullptr;
    if (args.size() != 1) {
        Error("usage: pose OBJECT");
        return;
    }
    if (!object) {
        Error(error);
        return;
    }
    const Transform& t = object->transform();
    auto vec = [](const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); };
    nlohmann::json value = {{"position", vec(t.position())},
                            {"forward", vec(t.forward())},
                            {"up", vec(t.up())},
                            {"right", vec(t.right())}};
    Ok(FormatValue(value));
}

void AutomationDriver::RunMove(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        Error("usage: move OBJECT x y z [yaw] | move OBJECT at OBJECT2");
        return;
    }
    std::string error;
    GameObject* object = ResolveObjectSpec(engine_, args[0], error);
    if (!object) {
        Error(error);
        return;
    }
    Transform& t = object->transform();
    if (args[1] == "at") {
        GameObject* other = args.size() == 3 ? ResolveObjectSpec(engine_, args[2], error) : nullptr;
        if (!other) {
            Error(args.size() == 3 ? error : "usage: move OBJECT at OBJECT2");
            return;
        }
        // The "at" form takes over the position alone; the moved object keeps its own rotation.
        t.SetPosition(other->transform().position());
    } else {
        double v[4] = {0, 0, 0, 0};
        if (args.size() != 4 && args.size() != 5) {
            Error("usage: move OBJECT x y z [yaw]");
            return;
        }
        // Argument i fills v[i - 1], so args[4], the yaw, ends in v[3]. All numbers are checked
        // before the object is touched, and a refused move leaves it where it was.
        for (size_t i = 1; i < args.size(); ++i) {
            if (!ParseNumber(args[i], v[i - 1])) {
                Error(QuotedText(args[i]) + " is not a number");
                return;
            }
            if (std::abs(v[i - 1]) > kMaxMoveMetres) {
                const std::string range =
                    FormatValue(-kMaxMoveMetres) + " to " + FormatValue(kMaxMoveMetres);
                Error(i < 4 ? "move: x, y and z are metres from " + range
                            : "move: yaw is degrees from " + range);
                return;
            }
        }
        t.SetPosition(Vec3(v[0], v[1], v[2]));
        // Without a yaw the rotation stays as it is. With one, it is replaced by a pure yaw, which
        // drops any tilt the object had.
        if (args.size() == 5) {
            t.SetRotation(QuatFromYaw(static_cast<float>(v[3])));
        }
    }
    // Both forms end here, after position and rotation are final, so the engine is told of the
    // jump once and with the finished pose.
    engine_.Teleported(*object);
    Ok();
}

}  // namespace lockhaul
