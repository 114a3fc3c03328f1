#include "platform/vehicle/vehicle_raycaster.hpp"

#include <btBulletDynamicsCommon.h>

namespace lockhaul {
namespace {

// The nearest hit found so far, as a fraction of the ray.
struct Nearest {
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
    const btCollisionObject* object = nullptr;
};

// Casts against every collision object whose bounding box the ray crosses, as the broadphase
// finds them, keeping the nearest hit: no list of candidates, so a wheel's ray allocates nothing.
struct NearestAlongRay : btBroadphaseRayCallback {
    NearestAlongRay(const btVector3& rayFrom, const btVector3& rayTo,
                    const btCollisionObject& ownChassis)
        : from(rayFrom), to(rayTo), chassis(ownChassis) {
        btVector3 direction = to - from;
        direction.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0 ? 1 : 0;
        }
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override;

    btVector3 from;
    btVector3 to;
    const btCollisionObject& chassis;
    Nearest nearest;
};

// The ray against a box in closed form (slabs), so a ground box kilometres wide is hit exactly
// where Bullet's iterative convex casts lose their precision and miss it.
void CastBox(const btBoxShape& box, const btTransform& placement, const btVector3& from,
             const btVector3& to, const btCollisionObject& object, Nearest& nearest) {
    const btTransform inverse = placement.inverse();
    const btVector3 start = inverse * from;
    const btVector3 delta = inverse * to - start;
    const btVector3 half = box.getHalfExtentsWithMargin();
    btScalar enter = 0;
    btScalar leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(delta[i]) < btScalar(1e-12)) {
            if (start[i] < -half[i] || start[i] > half[i]) {
                return;
            }
            continue;
        }
        btScalar t0 = (-half[i] - start[i]) / delta[i];
        btScalar t1 = (half[i] - start[i]) / delta[i];
        btScalar face = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            face = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = face;
        }
        leave = btMin(leave, t1);
        if (enter > leave) {
            return;
        }
    }
    // A ray starting inside the box does not hit it (as with Bullet's casts).
    if (axis < 0 || enter >= nearest.fraction) {
        return;
    }
    btVector3 local(0, 0, 0);
    local[axis] = side;
    nearest.fraction = enter;
    nearest.normal = placement.getBasis() * local;
    nearest.object = &object;
}

void CastShape(const btCollisionShape& shape, const btTransform& placement, const btVector3& from,
               const btVector3& to, const btCollisionObject& object, Nearest& nearest) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        CastBox(static_cast<const btBoxShape&>(shape), placement, from, to, object, nearest);
        return;
    }
    if (shape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            CastShape(*compound.getChildShape(i), placement * compound.getChildTransform(i), from,
                      to, object, nearest);
        }
        return;
    }
    btCollisionWorld::ClosestRayResultCallback single(from, to);
    btCollisionObjectWrapper wrapper(nullptr, &shape, &object, placement, -1, -1);
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &wrapper,
                                            single);
    if (single.hasHit() && single.m_closestHitFraction < nearest.fraction) {
        nearest.fraction = single.m_closestHitFraction;
        nearest.normal = single.m_hitNormalWorld;
        nearest.object = &object;
    }
}

bool NearestAlongRay::process(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == nullptr || object == &chassis || !object->hasContactResponse()) {
        return true;
    }
    // Volumes riding on the body carry the body's owner tag.
    if (chassis.getUserIndex2() != 0 && object->getUserIndex2() == chassis.getUserIndex2()) {
        return true;
    }
    CastShape(*object->getCollisionShape(), object->getWorldTransform(), from, to, *object,
              nearest);
    return true;
}

}  // namespace

VehicleRaycaster::VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& chassis)
    : world_(world), chassis_(chassis) {}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    NearestAlongRay ray(from, to, chassis_);
    world_.getBroadphase()->rayTest(from, to, ray);
    const Nearest& nearest = ray.nearest;
    if (!nearest.object) {
        return nullptr;
    }
    result.m_hitPointInWorld = from.lerp(to, nearest.fraction);
    result.m_hitNormalInWorld = nearest.normal.normalized();
    result.m_distFraction = nearest.fraction;
    return const_cast<btCollisionObject*>(nearest.object);
}

}  // namespace lockhaul
