#pragma once

namespace lockhaul {

class Component;
class GameObject;

/// A part of the platform that lives beside the object world (physics, UI input, audio). The
/// engine owns one of each kind, made on first use, and calls these hooks at fixed moments.
class EngineSubsystem {
public:
    virtual ~EngineSubsystem() = default;
    /// Once per physics step, after every FixedUpdate, with the step in game seconds.
    virtual void FixedStep(float /*stepSeconds*/) {}
    /// Once per frame, before any fixed step (input is applied here).
    virtual void FrameBegin() {}
    /// Once per frame after LateUpdate (UI layout, drawing).
    virtual void Present() {}
    /// When an object becomes active or inactive in the hierarchy.
    virtual void OnActivationChanged(GameObject& /*object*/, bool /*active*/) {}
    /// After an object was placed by hand (the driver's `move`, a level start): bodies take the
    /// new placement and come to rest.
    virtual void OnTeleported(GameObject& /*object*/) {}
    /// When a component was added to an object in the world, was enabled or disabled on an
    /// active object, or is about to be removed from its object.
    virtual void OnComponentChanged(Component& /*component*/) {}
    /// Just before an object is freed.
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace lockhaul
