/*
 * Sends trigger and collision contacts through Fire, which checks the tag, disarms the side and
 * runs its operations. Each side passes its own flag by reference, so firing one leaves the other
 * armed.
 */
#include "mission/collision_and_trigger_handler.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"

namespace lockhaul {

void CollisionAndTriggerHandler::Fire(const GameObject* other, bool& armed, const char* line,
                                      const Event& callBack, bool destroyAfter) {
    // A missing object or a wrong tag returns before the flag is touched, so the side still waits
    // for a matching body.
    if (!armed || !other || !other->CompareTag(comparingTag)) {
        return;
    }
    Log::Info(line);
    // Cleared first, so a contact raised while the operations run cannot fire this side a second
    // time.
    armed = false;
    callBack.Invoke();
    // Destroying the handler ends both sides, including one that is still armed and has not fired.
    if (destroyAfter) {
        // Only the handler goes; its object stays.
        Destroy(this);
    }
}

void CollisionAndTriggerHandler::OnTriggerEnter(Collider& other) {
    Fire(&other.gameObject(), isTriggerToBeCalled, kTriggerLine, triggerCallBack,
         isDestroyAfterTrigger);
}

void CollisionAndTriggerHandler::OnCollisionEnter(const Collision& collision) {
    Fire(collision.gameObject, isCollisionToBeCalled, kCollisionLine, collisionCallBack,
         isDestroyAfterCollision);
}

LOCKHAUL_COMPONENT(
    CollisionAndTriggerHandler, field("comparingTag", &CollisionAndTriggerHandler::comparingTag),
    field("isCollisionToBeCalled", &CollisionAndTriggerHandler::isCollisionToBeCalled),
    field("isDestroyAfterCollision", &CollisionAndTriggerHandler::isDestroyAfterCollision),
    field("collisionCallBack", &CollisionAndTriggerHandler::collisionCallBack),
    field("isTriggerToBeCalled", &CollisionAndTriggerHandler::isTriggerToBeCalled),
    field("isDestroyAfterTrigger", &CollisionAndTriggerHandler::isDestroyAfterTrigger),
    field("triggerCallBack", &CollisionAndTriggerHandler::triggerCallBack));

}  // namespace lockhaul
