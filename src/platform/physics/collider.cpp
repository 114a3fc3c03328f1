/*
 * Ties a collider's life to the physics world: enabling registers it, while disabling, edits and
 * destruction are reported through world_. Those reports are skipped while world_ is null, so
 * values can be set before the collider is first enabled.
 */
#include "platform/physics/collider.hpp"

#include "platform/engine/engine.hpp"
#include "platform/physics/body_record.hpp"
#include "platform/physics/collider_record.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {

Collider::~Collider() {
    if (world_) {
        world_->Forget(*this);
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    if (record_ && record_->placement != ColliderRecord::Placement::None) {
        // Once built, the record decides: a Rigidbody enabled since then is not returned until the
        // record changes.
        return record_->owner ? record_->owner->rigidbody : nullptr;
    }
    // Not built yet: the nearest enabled Rigidbody above, as the next step will find it.
    for (Transform* t = &transform(); t; t = t->parent()) {
        for (Rigidbody* rb : t->gameObject().GetComponents<Rigidbody>()) {
            // A disabled Rigidbody is passed over and the search goes on upwards.
            if (rb->isActiveAndEnabled()) {
                return rb;
            }
        }
    }
    return nullptr;
}

void Collider::Edited() {
    if (world_) {
        world_->Edited(*this);
    }
}

void Collider::OnEnable() {
    Engine::Current().Subsystem<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world_) {
        world_->Unregister(*this);
    }
}

}  // namespace lockhaul
