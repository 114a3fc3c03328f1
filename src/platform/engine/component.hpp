#pragma once

#include <string>
#include <string_view>

#include "platform/engine/object.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Transform;
class Routine;
struct Collision;
class Collider;

/// Base class of every controller and engine component. All hooks are optional; the engine calls
/// them in this order: Awake, OnEnable, Start, FixedUpdate, trigger and collision hooks, Update,
/// LateUpdate, OnDisable, OnDestroy. A hook that throws is logged as an error line and the frame
/// goes on.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    /// Whether this component takes part in the frame (Update, OnEnable...). Components start
    /// enabled.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// The registered type name ("ParkingHandler"), or "" for an unregistered type.
    const std::string& typeName() const;

    /// Runs the registered operation `operation` of this component after `delaySeconds` of game
    /// time. It runs even if the object is hidden meanwhile, and is dropped when the component is
    /// destroyed. An unknown operation is an error line and nothing is scheduled.
    void Invoke(std::string_view operation, float delaySeconds);
    /// As Invoke, then again every `periodSeconds` of game time (a period under one frame runs
    /// once a frame).
    void InvokeRepeating(std::string_view operation, float firstDelaySeconds, float periodSeconds);
    /// Cancels every pending named call of `operation` on this component.
    void CancelInvoke(std::string_view operation);
    /// Cancels every pending named call on this component.
    void CancelInvoke();
    /// Whether a named call of `operation` is pending on this component.
    bool IsInvoking(std::string_view operation) const;

    /// Starts a routine owned by this component; its first step runs at once. It stops when the
    /// object is deactivated or destroyed.
    void StartRoutine(Routine routine);
    /// Stops every routine of this component.
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Trigger hooks: `other` is the collider of the other body (its object carries the tag).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableState_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool destroyQueued_ = false;
    uint64_t order_ = 0;
    mutable const struct TypeInfo* typeInfo_ = nullptr;
};

}  // namespace lockhaul
