/*
 * Moves an object either through its rigidbody or by writing its transform directly. The shorter
 * overload looks the body up on every call, then uses the other.
 */
#include "world/kinematic_move.hpp"

#include "platform/engine/engine.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {

void MoveKinematic(GameObject& object, const Vec3& position, const Quat& rotation, bool teleport) {
    MoveKinematic(object, object.GetComponent<Rigidbody>(), position, rotation, teleport);
}

void MoveKinematic(GameObject& object, Rigidbody* body, const Vec3& position, const Quat& rotation,
                   bool teleport) {
    if (teleport || !body) {
        object.transform().SetPosition(position);
        object.transform().SetRotation(rotation);
        // Only a real teleport is reported to the engine; an object without a body lands here on
        // ordinary moves too.
        if (teleport) {
            Engine::Current().Teleported(object);
        }
        return;
    }
    body->MovePosition(position);
    body->MoveRotation(rotation);
}

}  // namespace lockhaul
