/*
 * Turns the text a command gives into a live component or object by searching the engine's scene
 * tree. The member form cuts off the member name and hands the rest to the target lookup, which
 * the object form also uses for `type:`. A failed lookup returns null and puts the reason in
 * `error`; success leaves `error` untouched, so test the pointer.
 */
#include "platform/app/driver_targets.hpp"

#include <functional>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

Component* FirstActiveOfType(Engine& engine, std::string_view typeName) {
    Component* found = nullptr;
    // Walks depth first, parents before children. An inactive object ends its branch, and once
    // `found` is set the remaining calls return at once.
    std::function<void(GameObject&)> walk = [&](GameObject& object) {
        if (found || !object.activeInHierarchy()) {
            return;
        }
        if (Component* c = object.GetComponentByTypeName(typeName)) {
            found = c;
            return;
        }
        for (Transform* child : object.transform().children()) {
            walk(child->gameObject());
        }
    };
    for (GameObject* root : engine.Roots()) {
        walk(*root);
    }
    return found;
}

}  // namespace

Component* ResolveTarget(Engine& engine, std::string_view target, std::string& error) {
    if (target.empty()) {
        error = "no target given";
        return nullptr;
    }
    // The last colon splits, so "Hall/Door:Lock" gives path "Hall/Door" and type "Lock".
    const size_t colon = target.rfind(':');
    const std::string typeName(colon == std::string_view::npos ? target : target.substr(colon + 1));
    if (!Registry::Find(typeName)) {
        error = "no type " + typeName;
        return nullptr;
    }
    if (colon == std::string_view::npos) {
        Component* c = FirstActiveOfType(engine, typeName);
        if (!c) {
            error = "no active " + typeName;
        }
        return c;
    }
    const std::string path(target.substr(0, colon));
    // Unlike the bare type form, nothing here checks that the object is active.
    GameObject* object = engine.FindByPath(path);
    if (!object) {
        error = "no object " + path;
        return nullptr;
    }
    Component* c = object->GetComponentByTypeName(typeName);
    if (!c) {
        error = "no " + typeName + " on " + path;
    }
    return c;
}

Component* ResolveTargetMember(Engine& engine, std::string_view text, std::string& member,
                               std::string& error) {
    // Splitting at the last dot makes "Door:Lock.a.b" target "Door:Lock.a" with member "b".
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == text.size()) {
        error = "expected TARGET.member, got '" + std::string(text) + "'";
        return nullptr;
    }
    member = std::string(text.substr(dot + 1));
    return ResolveTarget(engine, text.substr(0, dot), error);
}

GameObject* ResolveObjectSpec(Engine& engine, std::string_view given, std::string& error) {
    GameObject* object = nullptr;
    if (given.substr(0, 4) == "tag:") {
        object = engine.FindWithTag(given.substr(4));
    } else if (given.substr(0, 5) == "type:") {
        // Returns directly so that the more exact error from ResolveTarget is not overwritten
        // below.
        Component* c = ResolveTarget(engine, given.substr(5), error);
        return c ? &c->gameObject() : nullptr;
    } else {
        object = engine.FindByPath(given);
    }
    if (!object) {
        error = "no object " + std::string(given);
    }
    return object;
}

}  // namespace lockhaul
