#include "platform/vehicle/vehicle_raycaster.hpp"

#include <btBulletDynamicsCommon.h>

namespace lockhaul {
namespace {

// The nearest solid hit that is not part of the casting vehicle.
struct WheelRayCallback : btCollisionWorld::ClosestRayResultCallback {
    WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject& chassis)
        : ClosestRayResultCallback(from, to), chassis(chassis) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == nullptr || object == &chassis || !object->hasContactResponse()) {
            return false;
        }
        // Volumes riding on the body carry the body's owner tag.
        return chassis.getUserIndex2() == 0 || object->getUserIndex2() != chassis.getUserIndex2();
    }

    const btCollisionObject& chassis;
};

}  // namespace

VehicleRaycaster::VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& chassis)
    : world_(world), chassis_(chassis) {}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    WheelRayCallback callback(from, to, chassis_);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return nullptr;
    }
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btCollisionObject*>(callback.m_collisionObject);
}

}  // namespace lockhaul
