/*
 * Changes an object's own state and then tells the current Engine, so its callbacks already see
 * the new value. The engine is told only when the object is in the world; one still being built
 * can be changed silently. The static finders forward to the engine.
 */
#include "platform/engine/game_object.hpp"

#include "platform/engine/engine.hpp"

namespace lockhaul {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Components go before the transform they point at.
    components_.clear();
}

void GameObject::SetName(std::string name) {
    if (name == name_) {
        return;
    }
    // Kept because the engine is given the old name after the new one is in place.
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (inWorld_) {
        Engine::Current().OnNameChanged(*this, old);
    }
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) {
        return;
    }
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (inWorld_) {
        Engine::Current().OnTagChanged(*this, old);
    }
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) {
        return;
    }
    activeSelf_ = active;
    if (inWorld_) {
        Engine::Current().OnActiveChanged(*this);
    }
}

// Hooks run through OnComponentAdded may destroy the component, which is why AddComponent<T>()
// checks a Ref before handing out its pointer.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (inWorld_) {
        Engine::Current().OnComponentAdded(*this, *raw);
    }
    return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (c->typeName() == typeName) {
            return c.get();
        }
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path = name_;
    // Each step puts a parent in front: "Close", "ObjectiveScreen/Close",
    // "Canvas/ObjectiveScreen/Close".
    for (const Transform* t = transform_.parent(); t; t = t->parent()) {
        path = t->gameObject().name() + "/" + path;
    }
    return path;
}

// A new parent can change activeInHierarchy although activeSelf_ stays the same.
void GameObject::OnParentChanged() {
    if (inWorld_) {
        Engine::Current().OnActiveChanged(*this);
    }
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return Engine::Current().FindObject(nameOrPath);
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return Engine::Current().FindWithTag(tag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Engine::Current().FindAllWithTag(tag);
}

}  // namespace lockhaul
