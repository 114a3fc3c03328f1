/*
 * Keeps one process-wide table of commands, filled by static registrars and read back through
 * pointers into it.
 */
#include "platform/engine/command_registry.hpp"

#include <map>

namespace lockhaul {
namespace {

// Made on first use, so a registrar in any file may run first.
std::map<std::string, CommandRegistry::Command>& Commands() {
    static std::map<std::string, CommandRegistry::Command> commands;
    return commands;
}

}  // namespace

void CommandRegistry::Add(const std::string& name, const std::string& help, Handler handler) {
    Commands()[name] = Command{name, help, std::move(handler)};
}

// The pointer outlives later additions, since map nodes do not move; adding the same name again
// overwrites the command it points at.
const CommandRegistry::Command* CommandRegistry::Find(const std::string& name) {
    const auto it = Commands().find(name);
    return it == Commands().end() ? nullptr : &it->second;
}

std::vector<const CommandRegistry::Command*> CommandRegistry::All() {
    std::vector<const Command*> all;
    for (const auto& [name, command] : Commands()) {
        all.push_back(&command);
    }
    return all;
}

}  // namespace lockhaul
