#pragma once

#include <utility>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

/// The kinds of collision volume, for the physics world's shape builder.
enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// Base of the collision volumes. A collider moves with the nearest enabled Rigidbody on its
/// object or a parent (several colliders make one compound body); without one it is static and
/// follows its transform when moved. A trigger reports overlaps and pushes nothing.
class Collider : public Component {
public:
    // The values are set through the setters, which tell the physics world: it looks at a
    // collider's values only after they were set, not at every step.

    /// Reports overlaps through OnTriggerEnter/Stay/Exit instead of colliding.
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { SetValue(isTrigger_, trigger); }
    /// Offset of the volume from the object's origin, in local metres (scaled with the object).
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& localMetres) { SetValue(center_, localMetres); }
    /// Surface material, combined with the other side's as Bullet does: friction and restitution
    /// multiply (friction capped at 10), rolling friction is each side's rolling friction times
    /// the other's friction, summed. Friction: 0 ice, 0.5 the default, about 1 rubber on asphalt.
    /// A value that is not a finite, non-negative number counts as the default, with an error.
    float friction() const { return friction_; }
    void SetFriction(float friction) { SetValue(friction_, friction); }
    /// Resistance to rolling, for round volumes (0 rolls for ever; a few hundredths on grass).
    float rollingFriction() const { return rollingFriction_; }
    void SetRollingFriction(float rollingFriction) { SetValue(rollingFriction_, rollingFriction); }
    /// Bounciness: 0 keeps nothing of the impact speed (the default), 1 all of it.
    float restitution() const { return restitution_; }
    void SetRestitution(float restitution) { SetValue(restitution_, restitution); }

    ~Collider() override;

    /// The Rigidbody this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;

    void OnEnable() final;
    void OnDisable() final;

protected:
    Collider() = default;
    /// Sets one of the values and tells the physics world, so that the next step looks at it.
    template <class Field, class Value>
    void SetValue(Field& field, Value&& value) {
        field = std::forward<Value>(value);
        Edited();
    }
    void Edited();

private:
    friend class PhysicsWorld;
    friend class PhysicsSync;
    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    float friction_ = 0.5f;
    float rollingFriction_ = 0;
    float restitution_ = 0;
    PhysicsWorld* world_ = nullptr;
    ColliderRecord* record_ = nullptr;
};

}  // namespace lockhaul
