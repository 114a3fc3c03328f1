#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/physics/query_filter.hpp"
#include "platform/physics/raycast_hit.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

struct btDbvtNode;

namespace lockhaul {

class Collider;

/// Ray and overlap queries against a physics world's Bullet objects (see PhysicsWorld for the
/// rules). `prepare` builds what was registered since the last step; it runs only for a query
/// that is valid.
class PhysicsQueries {
public:
    PhysicsQueries(btCollisionWorld& world, std::function<void()> prepare);
    ~PhysicsQueries();
    PhysicsQueries(const PhysicsQueries&) = delete;
    PhysicsQueries& operator=(const PhysicsQueries&) = delete;

    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter) const;
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         const QueryFilter& filter) const;

private:
    void CastRay(const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& callback) const;

    btCollisionWorld& world_;
    std::function<void()> prepare_;
    // The broadphase branches still to look into, kept for its room.
    mutable std::vector<const btDbvtNode*> stack_;
};

}  // namespace lockhaul
