/*
 * Answers two questions about the Bullet world: what a ray hits first, and which colliders a
 * sphere touches. Both queries reject bad input, run prepare_ so that pending colliders exist in
 * Bullet, let a callback filter whole objects, and then map what Bullet reports back to collider
 * records. The ray goes through CastRay, which walks the broadphase trees with the shared stack_,
 * so a filter must not cast another ray and two threads must not cast at once. The sphere goes
 * through Bullet's contactTest with a temporary object.
 */
#include "platform/physics/physics_queries.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collision_object_tag.hpp"

namespace lockhaul {
namespace {

// Rays longer than this (metres) are cut to it.
constexpr float kMaxRayMetres = 100000.0f;
// How far past the nearest hit so far (metres) a ray still looks into the broadphase trees:
// Bullet's convex ray casts place a hit within about a centimetre, so a shape whose bounds
// start further out can never come nearer.
constexpr float kPastNearestMetres = 0.05f;

// Climbs from the object through its parents, starting with the object itself, so an object counts
// as under itself. A null object gives false.
bool UnderObject(const GameObject* object, const GameObject* ancestor) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (&t->gameObject() == ancestor) {
            return true;
        }
    }
    return false;
}

// Closest hit, keeping which child of a compound body was hit.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int childIndex = -1;
    std::function<bool(const btCollisionObject*)> accept;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The base test compares the collision groups first, so accept sees only objects that pass
        // it. It must be set before the cast, since calling an empty std::function throws.
        return RayResultCallback::needsCollision(proxy) &&
               accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        // Overwriting without a comparison works because Bullet reports only hits nearer than
        // m_closestHitFraction. Lowering it here also shortens the reach CastRay still searches.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        // For a compound shape Bullet passes the child's index in the triangle index field.
        // Without shape info there is no child to name, hence -1.
        childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::function<bool(const btCollisionObject*)> accept;
    std::vector<std::pair<const btCollisionObject*, int>> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                             int index0, const btCollisionObjectWrapper* wrap1, int,
                             int index1) override {
        // A positive distance is a gap: 0.01 is dropped, while 0 (just touching) and -0.01
        // (overlap) are kept.
        if (point.getDistance() > 0) {
            return 0;
        }
        // The probe may come as either side, so the other side is the hit. An object with several
        // contact points is added once for each; OverlapSphere removes the repeats.
        if (wrap0->getCollisionObject() == probe) {
            hits.emplace_back(wrap1->getCollisionObject(), index1);
        } else {
            hits.emplace_back(wrap0->getCollisionObject(), index0);
        }
        return 0;
    }
};

}  // namespace

PhysicsQueries::PhysicsQueries(btCollisionWorld& world, std::function<void()> prepare)
    : world_(world), prepare_(std::move(prepare)) {}

PhysicsQueries::~PhysicsQueries() = default;

// As btCollisionWorld::rayTest, walking the broadphase trees in the same order, but passing over
// the branches that start beyond the nearest hit found so far: Bullet's walk goes on to the
// ray's end whatever it hit, and a look-ahead ray is long. The nearest hit is the same one.
void PhysicsQueries::CastRay(const btVector3& from, const btVector3& to,
                             btCollisionWorld::RayResultCallback& callback) const {
    auto* broadphase = dynamic_cast<btDbvtBroadphase*>(world_.getBroadphase());
    if (!broadphase) {
        CastRay(from, to, callback);
        return;
    }
    btVector3 direction = to - from;
    const btScalar length = direction.length();
    direction /= length;
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        // A ray with no motion along an axis would divide by zero here, so a huge number stands
        // in. The sign picks which bound of a box the ray meets first on that axis.
        inverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
        signs[i] = inverse[i] < 0 ? 1 : 0;
    }
    const btTransform fromPlace(btQuaternion::getIdentity(), from);
    const btTransform toPlace(btQuaternion::getIdentity(), to);
    for (const btDbvt& tree : broadphase->m_sets) {
        if (!tree.m_root) {
            continue;
        }
        // The early return below can leave nodes of a previous cast behind, and the trees may have
        // changed since.
        stack_.clear();
        stack_.push_back(tree.m_root);
        while (!stack_.empty()) {
            if (callback.m_closestHitFraction == 0) {
                return;
            }
            const btDbvtNode* node = stack_.back();
            stack_.pop_back();
            const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
            // On a 100 m ray, a hit at fraction 0.2 cuts the reach to 20.05 m. Before any hit the
            // fraction is 1 and the minimum keeps the reach at 100 m.
            const btScalar reach =
                std::min(length, callback.m_closestHitFraction * length + kPastNearestMetres);
            btScalar enter = 1;
            if (!btRayAabb2(from, inverse, signs, bounds, enter, 0, reach)) {
                continue;
            }
            if (node->isinternal()) {
                stack_.push_back(node->childs[0]);
                stack_.push_back(node->childs[1]);
                continue;
            }
            auto* object = static_cast<btCollisionObject*>(
                static_cast<btBroadphaseProxy*>(node->data)->m_clientObject);
            if (callback.needsCollision(object->getBroadphaseHandle())) {
                btCollisionWorld::rayTestSingle(fromPlace, toPlace, object,
                                                object->getCollisionShape(),
                                                object->getWorldTransform(), callback);
            }
        }
    }
}

bool PhysicsQueries::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                             RaycastHit& hit, const QueryFilter& filter) const {
    const float length = glm::length(direction);
    // The negated comparison makes a maxDistance that is not a number fail too. An infinite one
    // passes and is cut to kMaxRayMetres below. Whenever false is returned, hit is left untouched.
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-6f || !(maxDistance > 0)) {
        return false;
    }
    prepare_();
    const float distance = std::min(maxDistance, kMaxRayMetres);
    const Vec3 unit = direction / length;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * distance);
    RayCallback callback;
    callback.accept = [&](const btCollisionObject* object) {
        if (!filter.hitTriggers && !object->hasContactResponse()) {
            return false;
        }
        if (filter.ignore) {
            const ColliderRecord* r = ColliderOfObject(object, -1);
            const GameObject* owner = nullptr;
            // No child is known before the ray is traced, so a body is kept or ignored as a whole,
            // by its Rigidbody's object and not by those of its colliders.
            if (object->getUserIndex() == kBodyObject) {
                owner = &static_cast<const BodyRecord*>(object->getUserPointer())
                             ->rigidbody->gameObject();
            } else if (r) {
                owner = &r->collider->gameObject();
            }
            if (UnderObject(owner, filter.ignore)) {
                return false;
            }
        }
        return true;
    };
    CastRay(from, to, callback);
    if (!callback.hasHit()) {
        return false;
    }
    ColliderRecord* r = ColliderOfObject(callback.m_collisionObject, callback.childIndex);
    if (!r) {
        return false;
    }
    // The fraction is of the cut distance, not of maxDistance: 0.25 of a 40 m ray is 10 m.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = origin + unit * hit.distance;
    const float normalLength = static_cast<float>(callback.normal.length());
    // A zero normal cannot be normalised, so the hit then faces back along the ray.
    hit.normal = normalLength > 0 ? FromBullet(callback.normal) / normalLength : -unit;
    hit.collider = r->collider;
    hit.rigidbody = r->owner ? r->owner->rigidbody : nullptr;
    return true;
}

std::vector<Collider*> PhysicsQueries::OverlapSphere(const Vec3& center, float radius,
                                                     const QueryFilter& filter) const {
    std::vector<Collider*> out;
    if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) {
        return out;
    }
    prepare_();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    OverlapCallback callback;
    callback.probe = &probe;
    // Only the trigger rule is settled per object; filter.ignore is applied below, once each hit's
    // record is known.
    callback.accept = [&](const btCollisionObject* object) {
        return filter.hitTriggers || object->hasContactResponse();
    };
    world_.contactTest(&probe, callback);
    std::vector<ColliderRecord*> records;
    for (const auto& [object, index] : callback.hits) {
        ColliderRecord* r = ColliderOfObject(object, index);
        if (!r || (!filter.hitTriggers && r->trigger)) {
            continue;
        }
        if (filter.ignore) {
            // A collider that belongs to a body is judged by the Rigidbody's object, so ignoring
            // an object below that one does not drop it.
            const GameObject* owner =
                r->owner ? &r->owner->rigidbody->gameObject() : &r->collider->gameObject();
            if (UnderObject(owner, filter.ignore)) {
                continue;
            }
        }
        records.push_back(r);
    }
    // Sorting by id puts repeats side by side for unique and returns colliders in order of
    // registration, whatever order Bullet found them in: ids 7, 3, 7 come out as 3, 7.
    std::sort(records.begin(), records.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (ColliderRecord* r : records) {
        out.push_back(r->collider);
    }
    return out;
}

}  // namespace lockhaul
