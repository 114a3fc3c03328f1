#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/physics/query_filter.hpp"
#include "platform/physics/raycast_hit.hpp"

class btCollisionWorld;

namespace lockhaul {

class Collider;

/// Ray and overlap queries against a physics world's Bullet objects (see PhysicsWorld for the
/// rules). `prepare` builds what was registered since the last step; it runs only for a query
/// that is valid.
class PhysicsQueries {
public:
    PhysicsQueries(btCollisionWorld& world, std::function<void()> prepare);

    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter) const;
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         const QueryFilter& filter) const;

private:
    btCollisionWorld& world_;
    std::function<void()> prepare_;
};

}  // namespace lockhaul
