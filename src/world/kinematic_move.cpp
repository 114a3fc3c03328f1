#include "world/kinematic_move.hpp"

#include "platform/engine/engine.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {

void MoveKinematic(GameObject& object, const Vec3& position, const Quat& rotation, bool teleport) {
    Rigidbody* body = object.GetComponent<Rigidbody>();
    if (teleport || !body) {
        object.transform().SetPosition(position);
        object.transform().SetRotation(rotation);
        if (teleport) {
            Engine::Current().Teleported(object);
        }
        return;
    }
    body->MovePosition(position);
    body->MoveRotation(rotation);
}

}  // namespace lockhaul
