#pragma once

#include <string>
#include <string_view>

namespace lockhaul {

class Component;
class Engine;
class GameObject;

/// Resolves "TARGET.member": TARGET is `Type` (the first component of that registered type on an
/// active object, persistent objects first, then the scene) or `PATH:Type`. Null with `error` set.
Component* ResolveTargetMember(Engine& engine, std::string_view text, std::string& member,
                               std::string& error);
/// Resolves a driver TARGET without a member.
Component* ResolveTarget(Engine& engine, std::string_view target, std::string& error);
/// Resolves an object given as a PATH, `tag:NAME` or `type:NAME`. Null with `error` set.
GameObject* ResolveObjectSpec(Engine& engine, std::string_view given, std::string& error);

}  // namespace lockhaul
