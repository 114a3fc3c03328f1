#pragma once

// Platform-internal: the suspension rays of a Vehicle. Only vehicle.cpp includes this file.

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

class btCollisionWorld;
class btCollisionObject;

namespace lockhaul {

/// Casts a wheel's ray against everything solid except the vehicle's own body and the trigger
/// volumes riding on it. Bullet's stock caster only reports dynamic bodies, which misses our
/// static ground, and would hit the body the ray starts in; boxes are hit in closed form, since
/// Bullet's convex casts miss boxes kilometres wide.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& chassis);

    /// The object hit (non-null) with the hit filled in, or null for no hit.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override;

private:
    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
};

}  // namespace lockhaul
