#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {

/// A scene object: name, tag, active flag, a Transform and its components. Created and destroyed
/// through the Engine (CreateObject, Instantiate, Destroy), never with new/delete by game code.
class GameObject : public Object {
public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    /// The tag ("Untagged" by default).
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when this object and all its parents are active (and it is in the world).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Shows or hides the object; components get OnEnable/OnDisable, routines of a hidden object
    /// stop.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Adds a component of type T, running Awake and OnEnable at once when the object is active.
    /// Returns null when those hooks destroyed it (a second copy of a service removing itself).
    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* typed = owned.get();
        const Ref<Component> alive(static_cast<Component*>(typed));
        AddComponent(std::move(owned));
        return alive ? typed : nullptr;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    /// The first component of type T (or derived from it), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                out.push_back(typed);
            }
        }
        return out;
    }
    /// The first T on this object or its descendants, depth first; inactive children are skipped
    /// unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_ && inWorld_) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (Transform* child : transform_.children()) {
            if (T* found =
                    child->gameObject().template GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// The first T on this object or its parents, or null.
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent()) {
            if (T* found = t->gameObject().template GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    /// The first component whose registered type is `typeName`, or null.
    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The object's path from its root, names joined by '/'.
    std::string Path() const;
    /// Whether the object is kept across scene changes.
    bool persistent() const { return sceneId_ == kPersistentScene; }
    /// Whether the object is in the engine's world (false while a file is still being built).
    bool inWorld() const { return inWorld_; }
    /// Whether Destroy was called and the object goes at the end of the frame.
    bool destroyQueued() const { return destroyQueued_; }
    /// Creation order, increasing across the run.
    uint64_t order() const { return order_; }

    // Finders over active objects, through the current engine's indices.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    static constexpr int kPersistentScene = 0;

private:
    friend class Engine;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy_ && inWorld_) {
            return;
        }
        for (T* c : GetComponents<T>()) {
            out.push_back(c);
        }
        for (Transform* child : transform_.children()) {
            child->gameObject().template CollectInChildren<T>(out, includeInactive);
        }
    }
    void OnParentChanged();

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool inWorld_ = false;
    bool destroyQueued_ = false;
    int sceneId_ = -1;
    uint64_t order_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace lockhaul
