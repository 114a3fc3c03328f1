#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/transform.hpp"
#include "platform/physics/body_record.hpp"
#include "platform/physics/collider_record.hpp"
#include "platform/physics/contact_pair.hpp"
#include "platform/physics/shape_factory.hpp"

namespace lockhaul {

class GameObject;
class PhysicsWorld;
struct StaticPiece;

/// Keeps a physics world's Bullet objects in step with the Collider and Rigidbody components:
/// builds and rebuilds bodies and shapes, notices changed values (told by the colliders) and moved
/// transforms (settled static pieces from compact copies, told by their transforms when one
/// moved), pushes placements
/// before a step, writes the dynamic bodies back after it, and reads the touching pairs.
class PhysicsSync final : TransformWatcher {
public:
    explicit PhysicsSync(PhysicsWorld& owner);
    ~PhysicsSync();
    PhysicsSync(const PhysicsSync&) = delete;
    PhysicsSync& operator=(const PhysicsSync&) = delete;

    btDiscreteDynamicsWorld& world() { return world_; }

    /// Starts keeping a collider; it is built at the next SyncStructure.
    void Add(Collider& collider);
    /// Starts keeping a Rigidbody; false (with an error) when its object already has one.
    bool Add(Rigidbody& rigidbody);
    /// A collider's values were set: its record is checked at the next DetectChanges.
    void Edited(ColliderRecord& r);
    /// Forgets a collider, taking its Bullet object out of the world.
    void Remove(Collider& collider);
    /// Forgets a Rigidbody; its colliders become static (or join a parent's body) at the next
    /// SyncStructure.
    void Remove(Rigidbody& rigidbody);
    /// The ids of the colliders that make up or ride on a Rigidbody's body, into `out`.
    static void CollidersOf(const Rigidbody& rigidbody, std::vector<uint64_t>& out);

    /// The steps of one fixed step before Bullet's, in this order.
    void DetectChanges();
    /// Builds bodies and shapes registered or changed since the last call.
    void SyncStructure();
    void PushPoses();
    void RecordStepVelocities();
    /// After Bullet's step: bodies back to their transforms, then this step's touching pairs
    /// (sorted by their colliders' ids) into `out`.
    void WriteBack();
    void CollectContacts(std::vector<ContactPair>& out);

    /// Puts the bodies and static pieces under `object` where their transforms are, at rest.
    void Teleported(GameObject& object);
    /// World gravity for the world and every body that uses it, m/s^2.
    void SetGravity(const btVector3& gravity);

private:
    // Rejects broadphase pairs by group and pairs of two objects of the same body (a trigger
    // riding on a truck never meets the truck).
    struct OwnerFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };
    // The deepest point and summed impulse of one collider pair within one manifold (a
    // compound body's manifold may hold several pairs).
    struct Candidate {
        uint64_t a;
        uint64_t b;
        ColliderRecord* colliderA;
        ColliderRecord* colliderB;
        const btManifoldPoint* deepest;
        bool swapped;  // manifold body 0 is our B
        btVector3 impulse;
    };

    void MarkDirty(ColliderRecord& r);
    void MarkDirty(BodyRecord& b);
    void Snapshot(StaticPiece& p, const ColliderRecord& r);
    void DropOther(ColliderRecord& r);
    void DropStatic(ColliderRecord& r);
    void ToOthers(ColliderRecord& r);
    void ToStatics(ColliderRecord& r);
    void Unlist(ColliderRecord& r);
    static bool ChainUnmoved(const StaticPiece& p);
    void OnTransformChanged(Transform&) override;
    void OnTransformDestroyed(Transform& transform) override;
    bool Watch(const std::vector<const Transform*>& chain);
    void Unwatch(const StaticPiece& p);
    BodyRecord* FindOwner(const Collider& collider);
    void WakeAround(const btCollisionObject& object);
    void DetachShape(BodyRecord& b);
    void Unplace(ColliderRecord& r);
    void Place(ColliderRecord& r);
    void ReadMaterial(ColliderRecord& r);
    void ApplyBodyMaterial(BodyRecord& b);
    void ApplyTuning(BodyRecord& b, const BodyParams& p);
    btVector3 Inertia(btCollisionShape* shape, float mass);
    void BuildBody(BodyRecord& b);
    void MoveOwnObject(ColliderRecord& r, const BodyPose& pose);
    void ChangeMaterial(ColliderRecord& r);
    void CheckCollider(ColliderRecord& r);
    void Teleport(BodyRecord& b, const BodyPose& objectPose, bool keepVelocity);
    void WriteBody(BodyRecord& b, int depth);
    Vec3 VelocityAt(const ColliderRecord& r, const btVector3& point) const;
    void RebuildStaticTreeWhenDue();
    void ForEachInSubtree(GameObject& object, const std::function<void(GameObject&)>& visit);

    PhysicsWorld* owner_;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    OwnerFilter filter_;
    ShapeFactory shapes_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<ColliderRecord*> dirtyColliders_;
    // Records whose values were set since the last DetectChanges.
    std::vector<ColliderRecord*> edited_;
    std::vector<BodyRecord*> dirtyBodies_;
    // Every registered collider is in exactly one of these two: the settled static pieces, and
    // all the others (members of bodies, riding triggers, unbuilt or deep pieces).
    std::vector<StaticPiece> statics_;
    std::vector<ColliderRecord*> others_;
    // The transforms on the static pieces' chains, each watched while some piece needs it (a
    // count of them), and whether any of them changed since the last check.
    std::unordered_map<Transform*, int> watched_;
    bool staticsMoved_ = true;
    // Bodies to write back this step with their depth below the root, kept for its capacity.
    std::vector<std::pair<int, BodyRecord*>> writeOrder_;
    // Static pieces placed by the last SyncStructure, and the steps until the broadphase's
    // static tree is rebuilt (Bullet moves new pieces into that tree two steps after they come).
    int freshStatics_ = 0;
    int staticTreeRebuildIn_ = 0;
    uint64_t nextColliderId_ = 1;
    int nextBodyId_ = 1;
    std::vector<Candidate> candidates_;
};

}  // namespace lockhaul
