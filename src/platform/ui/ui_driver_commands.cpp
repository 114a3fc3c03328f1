// The automation driver's widget commands: `click PATH` and `type PATH TEXT`.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/command_registry.hpp"
#include "platform/engine/command_words.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {
namespace {

// Answers a widget command with its result.
void Answer(CommandContext& driver, UiSystem::Result result, const std::string& path,
            const char* widgetKind) {
    switch (result) {
        case UiSystem::Result::Done:
            driver.Ok();
            return;
        case UiSystem::Result::NotActive:
            driver.Error("not active");
            return;
        case UiSystem::Result::NotInteractable:
            driver.Error("not interactable");
            return;
        case UiSystem::Result::NoWidget:
            driver.Error(std::string("no ") + widgetKind + " on " + path);
            return;
    }
}

// The text after the first word of `rest`: a JSON string when it starts with a quote (to keep
// leading or trailing spaces, or to write escapes), else the plain rest with trailing spaces cut.
bool TypedText(const std::string& rest, std::string& text) {
    std::string raw = TextAfterWords(rest, 1);
    if (raw.empty()) {
        return false;
    }
    raw.erase(raw.find_last_not_of(" \t") + 1);
    if (raw.front() != '"') {
        text = raw;
        return true;
    }
    const nlohmann::json parsed = nlohmann::json::parse(raw, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_string()) {
        return false;
    }
    text = parsed.get<std::string>();
    return true;
}

void Click(CommandContext& driver, const std::vector<std::string>& args, const std::string&) {
    if (args.size() != 1) {
        driver.Error("usage: click PATH");
        return;
    }
    GameObject* object = driver.engine().FindByPath(args[0]);
    if (!object) {
        driver.Error("no object " + args[0]);
        return;
    }
    Answer(driver, UiSystem::Current().Press(*object), args[0], "button or toggle");
}

void Type(CommandContext& driver, const std::vector<std::string>& args, const std::string& rest) {
    std::string text;
    if (args.empty() || !TypedText(rest, text)) {
        driver.Error("usage: type PATH TEXT (TEXT plain, or a JSON string)");
        return;
    }
    GameObject* object = driver.engine().FindByPath(args[0]);
    if (!object) {
        driver.Error("no object " + args[0]);
        return;
    }
    Answer(driver, UiSystem::Current().Type(*object, text), args[0], "input field");
}

const CommandRegistry::Registrar kClick("click", "click PATH", Click);
const CommandRegistry::Registrar kType("type", "type PATH TEXT (TEXT plain, or a JSON string)",
                                       Type);

}  // namespace
}  // namespace lockhaul
