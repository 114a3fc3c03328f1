#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/command_context.hpp"

namespace lockhaul {

/// The automation commands the platform parts add, by name. Each part registers its own from its
/// own file, so the driver that runs them needs to know none of them:
///
///     const CommandRegistry::Registrar kAudio("audio", "audio: the sounds started and stopped",
///                                             RunAudio);
///
/// The game is linked from an object library, so every such registrar runs before main.
class CommandRegistry {
public:
    /// One command's handler: the words after the command name, and the raw rest of the line.
    using Handler = std::function<void(
        CommandContext& context, const std::vector<std::string>& words, const std::string& rest)>;

    struct Command {
        std::string name;
        std::string help;  // its usage, one line
        Handler run;
    };

    /// Adds a command, or replaces the one of that name.
    static void Add(const std::string& name, const std::string& help, Handler handler);
    /// The command of that name, or null.
    static const Command* Find(const std::string& name);
    /// Every command, by name.
    static std::vector<const Command*> All();

    /// Adds a command while the program's statics are made.
    struct Registrar {
        Registrar(const std::string& name, const std::string& help, Handler handler) {
            Add(name, help, std::move(handler));
        }
    };
};

}  // namespace lockhaul
