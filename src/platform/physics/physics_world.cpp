#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/body_record.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collider_record.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/shape_factory.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/physics/surface_material.hpp"

namespace lockhaul {
namespace {

constexpr float kGravity = -9.81f;
constexpr float kMaxRayMetres = 100000.0f;
// Below these speeds (m/s, rad/s) for two seconds a body falls asleep. Bullet's defaults
// (0.8 m/s) would put a slowly rolling truck to sleep.
constexpr btScalar kSleepLinear = 0.1f;
constexpr btScalar kSleepAngular = 0.1f;
// A moved child collider closer than this (metres, or quaternion units) to its old placement in
// the body is left alone.
constexpr float kChildTolerance = 1e-5f;
// Margin (metres) around a static collider whose sleeping neighbours are woken when it appears,
// moves or goes.
constexpr btScalar kWakeMarginMetres = 0.05f;

// Collision groups (Bullet filter bits) and which groups each one meets. Static meets static
// never, kinematic meets static or kinematic only through triggers, as in other engines.
enum Group : int {
    kDynamicGroup = 1,
    kStaticGroup = 2,
    kKinematicGroup = 4,
    kStaticTriggerGroup = 8,
    kMovingTriggerGroup = 16,
};
constexpr int kAllGroups = 31;

int MaskOf(int group) {
    switch (group) {
        case kDynamicGroup:
        case kMovingTriggerGroup:
            return kAllGroups;
        case kStaticGroup:
            return kDynamicGroup | kMovingTriggerGroup;
        case kKinematicGroup:
            return kDynamicGroup | kStaticTriggerGroup | kMovingTriggerGroup;
        case kStaticTriggerGroup:
            return kDynamicGroup | kKinematicGroup | kMovingTriggerGroup;
        default:
            return 0;
    }
}

// What a Bullet object's user pointer holds.
enum ObjectTag : int { kColliderObject = 1, kBodyObject = 2 };

// Rejects broadphase pairs by group and pairs of two objects of the same body (a trigger riding
// on a truck never meets the truck).
struct OwnerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
            return false;
        }
        const int ownerA =
            static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
        const int ownerB =
            static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
        return ownerA <= 0 || ownerA != ownerB;
    }
};

// Wakes the dynamic bodies whose bounds a box touches.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (btRigidBody* body = btRigidBody::upcast(object);
            body && !body->isStaticOrKinematicObject()) {
            body->activate(true);
        }
        return true;
    }
};

// Placement of `from` relative to the frame of `stop` (rotation and position of `stop` left out,
// its world scale applied), or the world placement when `stop` is null. `scale` is the world
// scale of `from`. Compares the walked transforms with `expected` and/or records them in `out`.
// Returns false when the chain differs from `expected`, or `stop` is not above `from`.
bool Walk(const Transform& from, const Transform* stop,
          const std::vector<const Transform*>* expected, std::vector<const Transform*>* out,
          BodyPose& pose, Vec3& scale) {
    Vec3 position(0, 0, 0);
    Quat rotation(1, 0, 0, 0);
    Vec3 lossy(1, 1, 1);
    size_t count = 0;
    bool same = true;
    const Transform* t = &from;
    for (; t && t != stop; t = t->parent()) {
        if (expected && (count >= expected->size() || (*expected)[count] != t)) {
            same = false;
        }
        if (out) {
            out->push_back(t);
        }
        ++count;
        position = t->localPosition() + t->localRotation() * (t->localScale() * position);
        rotation = t->localRotation() * rotation;
        lossy = t->localScale() * lossy;
    }
    if (stop) {
        if (t != stop) {
            return false;
        }
        Vec3 stopScale(1, 1, 1);
        for (const Transform* a = stop; a; a = a->parent()) {
            stopScale = a->localScale() * stopScale;
        }
        position = stopScale * position;
        lossy = stopScale * lossy;
    }
    if (expected && count != expected->size()) {
        same = false;
    }
    pose = {position, glm::normalize(rotation)};
    scale = lossy;
    return same;
}

// Remembers the change counts along a collider's chain.
void RememberChanges(ColliderRecord& r) {
    r.chainChanges.clear();
    for (const Transform* t : r.chain) {
        r.chainChanges.push_back(t->changes());
    }
}

// Whether nothing on the chain changed since RememberChanges: same transforms, same counts.
bool ChainUnchanged(const ColliderRecord& r) {
    if (r.chain.empty() || r.chain.size() != r.chainChanges.size()) {
        return false;
    }
    for (size_t i = 0; i < r.chain.size(); ++i) {
        if (r.chain[i]->changes() != r.chainChanges[i]) {
            return false;
        }
    }
    return true;
}

BodyPose Offset(const Vec3& offset) {
    return {offset, Quat(1, 0, 0, 0)};
}

BodyParams ReadParams(const Rigidbody& rb) {
    BodyParams p;
    p.mass = std::isfinite(rb.mass) && rb.mass > 0 ? rb.mass : 1.0f;
    p.isKinematic = rb.isKinematic;
    p.useGravity = rb.useGravity;
    p.drag = std::isfinite(rb.drag) ? std::max(rb.drag, 0.0f) : 0.0f;
    p.angularDrag = std::isfinite(rb.angularDrag) ? std::max(rb.angularDrag, 0.0f) : 0.0f;
    p.centerOfMass = Finite(rb.centerOfMass) ? rb.centerOfMass : Vec3(0, 0, 0);
    p.freezeRotation = rb.freezeRotation;
    return p;
}

SurfaceMaterial MaterialAsSet(const Collider& c) {
    return {c.friction, c.rollingFriction, c.restitution};
}

// Bit for bit, so that a value left at not-a-number does not count as a change every step.
bool SameBits(const SurfaceMaterial& x, const SurfaceMaterial& y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The material of the side of a contact: a compound body's child collider by its index, else
// what the object carries.
SurfaceMaterial MaterialAt(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kBodyObject) {
        const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
        if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) {
            return b->children[childIndex]->material;
        }
    }
    return SurfaceMaterial::Read(*object);
}

// Bullet's contact-added hook, called for new contact points of a body whose colliders differ
// in material (it carries CF_CUSTOM_MATERIAL_CALLBACK): Bullet combined the body's one set of
// values; this combines the touching child's instead.
bool CombineChildMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                           int index0, const btCollisionObjectWrapper* wrap1, int, int index1) {
    const SurfaceMaterial combined =
        SurfaceMaterial::Combine(MaterialAt(wrap0->getCollisionObject(), index0),
                                 MaterialAt(wrap1->getCollisionObject(), index1));
    point.m_combinedFriction = combined.friction;
    point.m_combinedRollingFriction = combined.rollingFriction;
    point.m_combinedRestitution = combined.restitution;
    return true;
}

enum class Phase { Enter, Stay, Exit };

// Two touching colliders, as found after a step. `a` is the collider registered first.
struct ContactPair {
    uint64_t a = 0;
    uint64_t b = 0;
    Ref<Collider> colliderA;
    Ref<Collider> colliderB;
    Ref<Rigidbody> bodyA;
    Ref<Rigidbody> bodyB;
    bool trigger = false;
    // Whether each side has been told of the Enter, so it is owed an Exit.
    bool heard[2] = {false, false};
    float depth = 0;          // distance of the deepest point (negative = overlap)
    Vec3 point{0, 0, 0};      // deepest point, world
    Vec3 normal{0, 0, 0};     // towards A
    Vec3 velocityA{0, 0, 0};  // at the point, start of the step
    Vec3 velocityB{0, 0, 0};
    Vec3 impulseOnA{0, 0, 0};

    bool operator<(const ContactPair& o) const { return a < o.a || (a == o.a && b < o.b); }
};

struct ContactEvent {
    Phase phase = Phase::Stay;
    ContactPair pair;
    bool pending[2] = {false, false};  // sides still to be told
    // Enter and Stay: where the pair sits in the world's list while nothing has changed since.
    size_t index = 0;
    uint64_t changes = 0;
};

// An Exit owed to the side that left, told at the next step if its objects are still active.
struct LateExit {
    Ref<GameObject> receivers[2];
    ContactEvent event;
    int side = 0;
};

void LogHookError(const Ref<Component>& alive, const char* hook, const char* what) {
    if (Component* c = alive.Get()) {
        Log::Error(c->typeName() + "." + hook + " on '" + c->gameObject().name() + "': " + what);
    } else {
        Log::Error(std::string(hook) + ": " + what);
    }
}

template <class Arg>
void CallHook(Component& component, void (Component::*hook)(Arg), Arg argument, const char* name) {
    Ref<Component> alive(&component);
    try {
        (component.*hook)(argument);
    } catch (const std::exception& e) {
        LogHookError(alive, name, e.what());
    } catch (...) {
        LogHookError(alive, name, "unknown exception");
    }
}

bool UnderObject(const GameObject* object, const GameObject* ancestor) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (&t->gameObject() == ancestor) {
            return true;
        }
    }
    return false;
}

// Longest chain of transforms (the piece's own and its parents') a settled static piece is
// checked by from its compact copy; pieces deeper than this are checked from their record.
constexpr size_t kStaticChain = 4;

// A settled static piece (its own collision object, no body) as last placed: the values the
// step's change check compares, side by side with the other pieces' so that the check streams
// through them; any difference sends the piece through the full check of its record.
struct StaticPiece {
    ColliderRecord* record = nullptr;
    const Collider* collider = nullptr;
    ColliderShape kind = ColliderShape::Box;
    uint32_t chainLength = 0;
    ShapeKey key;
    SurfaceMaterial setMaterial;
    const Transform* chain[kStaticChain] = {};
    uint32_t chainChanges[kStaticChain] = {};
};

// How many pieces ahead the check asks for a piece's component and transform to be fetched.
constexpr size_t kPrefetchAhead = 8;

}  // namespace

struct PhysicsWorld::Impl final : TransformWatcher {
    explicit Impl(PhysicsWorld& owner) : self(owner) {
        world.setGravity(btVector3(0, kGravity, 0));
        // Static and sleeping objects keep their bounds; we refresh the ones we move.
        world.setForceUpdateAllAabbs(false);
        // Bounds of a moving object reach ahead along its motion, by an eighth of its size: a
        // car or walker then searches the broadphase trees every few steps, not at every step.
        // Further ahead, the truck meets more new pairs, each of which allocates in Bullet.
        broadphase.setVelocityPrediction(0.25f);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Bullet keeps one hook for the process; ours reads only the objects it is given.
        gContactAddedCallback = &CombineChildMaterials;
        // Friction along two fixed directions per contact, not only against the sliding: with
        // one, a load on a turning bed creeps outwards even far below its friction limit.
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    }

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

    PhysicsWorld& self;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    OwnerFilter filter;
    ShapeFactory shapes;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<ColliderRecord*> dirtyColliders;
    std::vector<BodyRecord*> dirtyBodies;
    // Every registered collider is in exactly one of these two: the settled static pieces, and
    // all the others (members of bodies, riding triggers, unbuilt or deep pieces).
    std::vector<StaticPiece> statics;
    std::vector<ColliderRecord*> others;
    // The transforms on the static pieces' chains, each watched while some piece needs it (a
    // count of them), and whether any of them changed since the last check.
    std::unordered_map<Transform*, int> watched;
    bool staticsMoved = true;
    // Bodies to write back this step with their depth below the root, kept for its capacity.
    std::vector<std::pair<int, BodyRecord*>> writeOrder;
    uint64_t nextColliderId = 1;
    int nextBodyId = 1;

    std::vector<ContactPair> pairs;        // touching now, sorted
    std::vector<ContactPair> found;        // scratch for the step
    std::vector<ContactEvent> stepEvents;  // kept for their capacity
    std::vector<Candidate> candidates;
    std::vector<std::vector<ContactEvent>*> inFlight;
    std::vector<LateExit> lateExits;
    long long steps = 0;
    // Bumped whenever a pair ends or a collider or Rigidbody leaves: while it stays the same,
    // every pair and handle checked before is still good.
    uint64_t changes = 0;

    // ---- records ---------------------------------------------------------------------------

    void MarkDirty(ColliderRecord& r) {
        if (!r.dirty) {
            r.dirty = true;
            dirtyColliders.push_back(&r);
            ToOthers(r);
        }
    }

    // ---- the two check lists ---------------------------------------------------------------

    void Snapshot(StaticPiece& p, const ColliderRecord& r) {
        p.record = const_cast<ColliderRecord*>(&r);
        p.collider = r.collider;
        p.kind = r.kind;
        p.key = r.key;
        p.setMaterial = r.setMaterial;
        p.chainLength = static_cast<uint32_t>(r.chain.size());
        for (size_t i = 0; i < r.chain.size(); ++i) {
            p.chain[i] = r.chain[i];
            p.chainChanges[i] = r.chainChanges[i];
        }
    }

    void DropOther(ColliderRecord& r) {
        ColliderRecord* last = others.back();
        others[r.otherSlot] = last;
        last->otherSlot = r.otherSlot;
        others.pop_back();
    }

    void DropStatic(ColliderRecord& r) {
        const size_t slot = static_cast<size_t>(r.staticSlot);
        Unwatch(statics[slot]);
        if (slot + 1 != statics.size()) {
            statics[slot] = statics.back();
            statics[slot].record->staticSlot = static_cast<int>(slot);
        }
        statics.pop_back();
        r.staticSlot = -1;
    }

    void ToOthers(ColliderRecord& r) {
        if (r.staticSlot < 0) {
            return;
        }
        DropStatic(r);
        r.otherSlot = others.size();
        others.push_back(&r);
    }

    // Moves a freshly placed piece to the static list when it is one.
    void ToStatics(ColliderRecord& r) {
        if (r.staticSlot >= 0 || r.dirty || r.placement != ColliderRecord::Placement::Own ||
            r.owner || r.chain.empty() || r.chain.size() > kStaticChain ||
            r.chain.size() != r.chainChanges.size() || !Watch(r.chain)) {
            return;
        }
        DropOther(r);
        r.staticSlot = static_cast<int>(statics.size());
        statics.emplace_back();
        Snapshot(statics.back(), r);
    }

    void Unlist(ColliderRecord& r) {
        if (r.staticSlot >= 0) {
            DropStatic(r);
        } else {
            DropOther(r);
        }
    }

    // Whether nothing the full check looks at changed since the copy was taken. The chain is
    // only looked at when one of the watched transforms told of a change.
    static bool PieceUnchanged(const StaticPiece& p, bool chainsMayHaveMoved) {
        for (uint32_t i = 0; chainsMayHaveMoved && i < p.chainLength; ++i) {
            if (p.chain[i]->changes() != p.chainChanges[i]) {
                return false;
            }
        }
        return SameBits(MaterialAsSet(*p.collider), p.setMaterial) && SameShapeValues(p);
    }

    // The key comparison for the common kinds written out, without building a key.
    static bool SameShapeValues(const StaticPiece& p) {
        const Collider& c = *p.collider;
        if (c.isTrigger != p.key.isTrigger || !(c.center == p.key.center)) {
            return false;
        }
        switch (p.kind) {
            case ColliderShape::Box:
                return static_cast<const BoxCollider&>(c).size == p.key.dimensions;
            case ColliderShape::Sphere:
                return static_cast<const SphereCollider&>(c).radius == p.key.dimensions.x;
            default:
                return ShapeFactory::KeyOf(c, p.kind) == p.key;
        }
    }
    void MarkDirty(BodyRecord& b) {
        if (!b.dirty) {
            b.dirty = true;
            dirtyBodies.push_back(&b);
        }
    }

    ~Impl() {
        for (const auto& [transform, users] : watched) {
            if (transform->watcher() == this) {
                transform->SetWatcher(nullptr);
            }
        }
    }

    void OnTransformChanged(Transform&) override { staticsMoved = true; }
    void OnTransformDestroyed(Transform& transform) override {
        watched.erase(&transform);
        staticsMoved = true;
    }

    // Whether every transform of the chain tells this world of its changes (one watched by
    // another system cannot); counts this piece as a user of each.
    bool Watch(const std::vector<const Transform*>& chain) {
        for (const Transform* t : chain) {
            if (t->watcher() != nullptr && t->watcher() != this) {
                return false;
            }
        }
        for (const Transform* t : chain) {
            auto* mutableT = const_cast<Transform*>(t);
            mutableT->SetWatcher(this);
            ++watched[mutableT];
        }
        return true;
    }

    void Unwatch(const StaticPiece& p) {
        for (uint32_t i = 0; i < p.chainLength; ++i) {
            auto it = watched.find(const_cast<Transform*>(p.chain[i]));
            if (it != watched.end() && --it->second == 0) {
                it->first->SetWatcher(nullptr);
                watched.erase(it);
            }
        }
    }

    BodyRecord* FindOwner(const Collider& collider) {
        for (Transform* t = &collider.transform(); t; t = t->parent()) {
            for (const auto& component : t->gameObject().components()) {
                auto* rb = dynamic_cast<Rigidbody*>(component.get());
                if (rb && rb->record_ && rb->world_ == &self) {
                    return rb->record_;
                }
            }
        }
        return nullptr;
    }

    void WakeAround(const btCollisionObject& object) {
        btVector3 min, max;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
        const btVector3 margin(kWakeMarginMetres, kWakeMarginMetres, kWakeMarginMetres);
        WakeCallback wake;
        broadphase.aabbTest(min - margin, max + margin, wake);
    }

    // Takes the body out of the world and off its shapes, so that members may be rebuilt.
    void DetachShape(BodyRecord& b) {
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        if (b.body) {
            b.body->setCollisionShape(&b.empty);
        }
        b.compound.reset();
        b.children.clear();
        for (ColliderRecord* m : b.members) {
            m->childIndex = -1;
        }
    }

    void Unplace(ColliderRecord& r) {
        ToOthers(r);
        if (r.placement == ColliderRecord::Placement::Member && r.owner) {
            std::erase(r.owner->members, &r);
            DetachShape(*r.owner);
            MarkDirty(*r.owner);
        } else if (r.placement == ColliderRecord::Placement::Own && r.object) {
            if (!r.trigger) {
                WakeAround(*r.object);
            }
            world.removeCollisionObject(r.object.get());
            r.object.reset();
            if (r.owner) {
                std::erase(r.owner->triggers, &r);
            }
        }
        r.placement = ColliderRecord::Placement::None;
        r.owner = nullptr;
        r.childIndex = -1;
        r.shape = {};
    }

    void Place(ColliderRecord& r) {
        Unplace(r);
        Collider& c = *r.collider;
        BodyRecord* owner = FindOwner(c);
        r.key = ShapeFactory::KeyOf(c, r.kind);
        r.trigger = c.isTrigger;
        ReadMaterial(r);
        const Transform* stop = owner && !r.trigger ? &owner->rigidbody->transform() : nullptr;
        BodyPose pose;
        r.chain.clear();
        Walk(c.transform(), stop, nullptr, &r.chain, pose, r.scale);
        RememberChanges(r);
        std::string error;
        r.shape = shapes.Make(c, r.scale, owner != nullptr || r.trigger, error);
        if (!r.shape.shape) {
            Log::Error(error);
            return;
        }
        r.owner = owner;
        if (owner && !r.trigger) {
            r.placement = ColliderRecord::Placement::Member;
            owner->members.push_back(&r);
            DetachShape(*owner);
            MarkDirty(*owner);
            return;
        }
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(r.shape.shape.get());
        r.material.ApplyTo(*object);
        r.pose = pose * Offset(r.key.center * r.scale);
        object->setWorldTransform(ToBullet(r.pose));
        object->setUserPointer(&r);
        object->setUserIndex(kColliderObject);
        object->setUserIndex2(owner ? owner->id : 0);
        int flags = object->getCollisionFlags();
        int group;
        if (r.trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        if (owner) {
            group = kMovingTriggerGroup;
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            object->forceActivationState(DISABLE_DEACTIVATION);
            owner->triggers.push_back(&r);
        } else if (r.trigger) {
            // Stays awake, so that a sleeping body inside is still seen.
            group = kStaticTriggerGroup;
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        } else {
            group = kStaticGroup;
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            object->setActivationState(ISLAND_SLEEPING);
        }
        object->setCollisionFlags(flags);
        world.addCollisionObject(object.get(), group, MaskOf(group));
        r.object = std::move(object);
        r.placement = ColliderRecord::Placement::Own;
        if (group == kStaticGroup) {
            WakeAround(*r.object);
        }
        ToStatics(r);
    }

    void ReadMaterial(ColliderRecord& r) {
        r.setMaterial = MaterialAsSet(*r.collider);
        std::string error;
        r.material = SurfaceMaterial::Of(*r.collider, error);
        if (!error.empty()) {
            Log::Error(error);
        }
    }

    // A body whose colliders share one material carries it, and Bullet combines it as usual;
    // mixed ones are combined per child by CombineChildMaterials.
    void ApplyBodyMaterial(BodyRecord& b) {
        btRigidBody& body = *b.body;
        const SurfaceMaterial first =
            b.children.empty() ? SurfaceMaterial{} : b.children[0]->material;
        first.ApplyTo(body);
        const bool mixed =
            std::any_of(b.children.begin(), b.children.end(),
                        [&](const ColliderRecord* c) { return !(c->material == first); });
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (mixed && b.compound) {
            flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        }
        body.setCollisionFlags(flags);
    }

    void ApplyTuning(BodyRecord& b, const BodyParams& p) {
        btRigidBody& body = *b.body;
        body.setDamping(1 - std::exp(-p.drag), 1 - std::exp(-p.angularDrag));
        body.setAngularFactor(p.freezeRotation ? 0 : 1);
        if (p.useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(p.isKinematic ? btVector3(0, 0, 0) : world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        if (!p.isKinematic && p.mass != b.params.mass) {
            btVector3 inertia = Inertia(body.getCollisionShape(), p.mass);
            body.setMassProps(p.mass, inertia);
            body.updateInertiaTensor();
        }
        if (!(p == b.params)) {
            body.activate(true);
        }
        b.params = p;
    }

    btVector3 Inertia(btCollisionShape* shape, float mass) {
        btVector3 inertia(0, 0, 0);
        if (shape == nullptr || shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) {
            // A body without colliders turns like a half-metre ball.
            const btScalar i = 0.1f * mass;
            return btVector3(i, i, i);
        }
        shape->calculateLocalInertia(mass, inertia);
        return inertia;
    }

    void BuildBody(BodyRecord& b) {
        Rigidbody& rb = *b.rigidbody;
        if (!(std::isfinite(rb.mass) && rb.mass > 0)) {
            Log::Error("Rigidbody on '" + rb.gameObject().Path() +
                       "': mass must be a positive number; using 1");
        }
        const BodyParams params = ReadParams(rb);
        const BodyPose objectPose = BodyPose::World(rb.transform());
        const BodyPose toBody = Offset(-params.centerOfMass);
        DetachShape(b);

        std::vector<ColliderRecord*> solids;
        for (ColliderRecord* m : b.members) {
            BodyPose relative;
            Vec3 scale;
            m->chain.clear();
            Walk(m->collider->transform(), &rb.transform(), nullptr, &m->chain, relative, scale);
            m->pose = toBody * relative * Offset(m->key.center * m->scale);
            solids.push_back(m);
        }
        btCollisionShape* shape = &b.empty;
        if (solids.size() == 1 && !solids[0]->pose.Differs(BodyPose{}, kChildTolerance)) {
            shape = solids[0]->shape.shape.get();
            solids[0]->childIndex = 0;
            solids[0]->pose = BodyPose{};
            b.children = solids;
        } else if (!solids.empty()) {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
            for (size_t i = 0; i < solids.size(); ++i) {
                b.compound->addChildShape(ToBullet(solids[i]->pose), solids[i]->shape.shape.get());
                solids[i]->childIndex = static_cast<int>(i);
            }
            b.children = solids;
            shape = b.compound.get();
        }

        const btScalar mass = params.isKinematic ? 0 : params.mass;
        const btVector3 inertia = params.isKinematic ? btVector3(0, 0, 0) : Inertia(shape, mass);
        const BodyPose frame = objectPose * Offset(params.centerOfMass);
        const bool fresh = !b.body;
        if (fresh) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = ToBullet(frame);
            info.m_linearSleepingThreshold = kSleepLinear;
            info.m_angularSleepingThreshold = kSleepAngular;
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(kBodyObject);
            b.body->setUserIndex2(b.id);
        } else {
            b.body->setCollisionShape(shape);
            b.body->setMassProps(mass, inertia);
            b.body->setWorldTransform(ToBullet(frame));
            b.body->setInterpolationWorldTransform(ToBullet(frame));
        }
        btRigidBody& body = *b.body;
        body.updateInertiaTensor();
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (params.isKinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        body.setCollisionFlags(flags);
        ApplyBodyMaterial(b);

        // Continuous collision for fast bodies, sized from the shape's smallest extent.
        btVector3 min, max;
        shape->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 extent = max - min;
        const btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
        if (!params.isKinematic && shape != &b.empty && smallest > 0.01f) {
            body.setCcdMotionThreshold(smallest * 0.5f);
            body.setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            body.setCcdMotionThreshold(0);
        }

        const int group = params.isKinematic ? kKinematicGroup : kDynamicGroup;
        world.addRigidBody(&body, group, shape == &b.empty ? 0 : MaskOf(group));
        b.inWorld = true;
        b.params = params;
        ApplyTuning(b, params);
        body.forceActivationState(params.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        body.setDeactivationTime(0);
        if (fresh) {
            if (!params.isKinematic) {
                body.setLinearVelocity(ToBullet(rb.pendingVelocity_));
                body.setAngularVelocity(ToBullet(rb.pendingAngularVelocity_));
            }
            if (rb.pendingSleep_ && !params.isKinematic) {
                body.setActivationState(ISLAND_SLEEPING);
            }
        }
        rb.pendingVelocity_ = rb.pendingAngularVelocity_ = Vec3(0, 0, 0);
        rb.pendingSleep_ = false;
        b.lastPose = objectPose;
        b.lastBodyTransform = body.getWorldTransform();
        b.pushedChanges.reset();
        b.awake = true;
    }

    void SyncStructure() {
        while (!dirtyColliders.empty() || !dirtyBodies.empty()) {
            std::vector<ColliderRecord*> colliderList;
            colliderList.swap(dirtyColliders);
            for (ColliderRecord* r : colliderList) {
                r->dirty = false;
                Place(*r);
            }
            std::vector<BodyRecord*> bodyList;
            bodyList.swap(dirtyBodies);
            for (BodyRecord* b : bodyList) {
                b->dirty = false;
                BuildBody(*b);
            }
        }
    }

    // ---- each step -------------------------------------------------------------------------

    void MoveOwnObject(ColliderRecord& r, const BodyPose& pose) {
        if (!r.trigger) {
            WakeAround(*r.object);  // what rested on it at the old place
        }
        r.pose = pose;
        r.object->setWorldTransform(ToBullet(pose));
        r.object->setInterpolationWorldTransform(ToBullet(pose));
        world.updateSingleAabb(r.object.get());
        if (!r.trigger) {
            WakeAround(*r.object);
        }
    }

    void ChangeMaterial(ColliderRecord& r) {
        ReadMaterial(r);
        // What rests there is woken, so that a slide or bounce the new values allow happens.
        if (r.placement == ColliderRecord::Placement::Own) {
            r.material.ApplyTo(*r.object);
            if (!r.trigger) {
                WakeAround(*r.object);
            }
        } else if (r.owner && r.owner->body && !r.owner->dirty) {
            ApplyBodyMaterial(*r.owner);
            r.owner->body->activate(true);
        }
    }

    // Notices changed component values, scales, parents and child placements.
    void DetectChanges() {
        for (const auto& owned : bodies) {
            BodyRecord& b = *owned;
            if (b.dirty || !b.body) {
                continue;
            }
            const BodyParams p = ReadParams(*b.rigidbody);
            if (p.isKinematic != b.params.isKinematic || p.centerOfMass != b.params.centerOfMass) {
                MarkDirty(b);
            } else if (!(p == b.params)) {
                ApplyTuning(b, p);
            }
        }
        // The settled static pieces, most of a level, from their compact copies: their values
        // every step (components are edited in place), their chains only after a move.
        const bool moved = staticsMoved;
        staticsMoved = false;
        for (size_t i = 0; i < statics.size();) {
            if (i + kPrefetchAhead < statics.size()) {
                const Collider* ahead = statics[i + kPrefetchAhead].collider;
                __builtin_prefetch(&ahead->isTrigger);
                __builtin_prefetch(&ahead->restitution + 1);
            }
            if (PieceUnchanged(statics[i], moved)) {
                ++i;
                continue;
            }
            ColliderRecord& r = *statics[i].record;
            CheckCollider(r);
            // Still settled: take the new values. Gone to the others: the last piece took its
            // slot and is checked next.
            if (r.staticSlot == static_cast<int>(i)) {
                Snapshot(statics[i], r);
                ++i;
            }
        }
        for (size_t i = 0; i < others.size(); ++i) {
            CheckCollider(*others[i]);
        }
    }

    // Notices a collider's changed values, scale, parents and placement.
    void CheckCollider(ColliderRecord& r) {
        if (r.dirty) {
            return;
        }
        Collider& c = *r.collider;
        if (!(ShapeFactory::KeyOf(c, r.kind) == r.key)) {
            MarkDirty(r);
            return;
        }
        if (r.placement == ColliderRecord::Placement::None) {
            return;
        }
        if (!SameBits(MaterialAsSet(c), r.setMaterial)) {
            ChangeMaterial(r);
        }
        const bool member = r.placement == ColliderRecord::Placement::Member;
        // Most of a level's pieces never move: their chains tell so without the arithmetic.
        if (!member && ChainUnchanged(r)) {
            return;
        }
        const Transform* stop = member ? &r.owner->rigidbody->transform() : nullptr;
        BodyPose pose;
        Vec3 scale;
        if (!Walk(c.transform(), stop, &r.chain, nullptr, pose, scale) || scale != r.scale) {
            MarkDirty(r);
            return;
        }
        if (member) {
            BodyRecord& b = *r.owner;
            // On the body's own object the placement in the body only depends on values
            // checked above.
            if (b.dirty || r.chain.empty()) {
                return;
            }
            const BodyPose child =
                Offset(-b.params.centerOfMass) * pose * Offset(r.key.center * r.scale);
            if (child.Differs(r.pose, kChildTolerance)) {
                if (b.compound && r.childIndex >= 0) {
                    r.pose = child;
                    b.compound->updateChildTransform(r.childIndex, ToBullet(child), true);
                    b.body->activate(true);
                } else {
                    MarkDirty(b);
                }
            }
        } else {
            const BodyPose shapePose = pose * Offset(r.key.center * r.scale);
            if (!(shapePose == r.pose)) {
                MoveOwnObject(r, shapePose);
            }
            RememberChanges(r);
        }
    }

    void Teleport(BodyRecord& b, const BodyPose& objectPose, bool keepVelocity) {
        btRigidBody& body = *b.body;
        const btTransform t = ToBullet(objectPose * Offset(b.params.centerOfMass));
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
        if (!keepVelocity) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
        }
        if (!b.params.isKinematic) {
            body.activate(true);
        }
        if (b.inWorld) {
            world.updateSingleAabb(&body);
        }
        b.lastPose = objectPose;
        b.lastBodyTransform = body.getWorldTransform();
    }

    void PushPoses() {
        for (const auto& owned : bodies) {
            BodyRecord& b = *owned;
            if (!b.inWorld) {
                continue;
            }
            Rigidbody& rb = *b.rigidbody;
            const bool moveOrdered = rb.movePosition_ || rb.moveRotation_;
            const Transform& t = rb.transform();
            // A kinematic body on a root object that did not move since its last push stays
            // where Bullet has it (at rest, as a push of the same placement would leave it).
            if (b.params.isKinematic && !moveOrdered && !t.parent() &&
                b.pushedChanges == t.changes()) {
                b.kinematicTarget.reset();
                continue;
            }
            const BodyPose objectPose = BodyPose::World(t);
            BodyPose target = objectPose;
            if (rb.movePosition_) {
                target.position = *rb.movePosition_;
            }
            if (rb.moveRotation_) {
                target.rotation = glm::normalize(*rb.moveRotation_);
            }
            rb.movePosition_.reset();
            rb.moveRotation_.reset();
            if (b.params.isKinematic) {
                // Bullet derives the pushing velocity from the previous placement.
                b.body->setWorldTransform(ToBullet(target * Offset(b.params.centerOfMass)));
                b.kinematicTarget = moveOrdered ? std::optional<BodyPose>(target) : std::nullopt;
                b.pushedChanges =
                    moveOrdered || t.parent() ? std::nullopt : std::optional<uint32_t>(t.changes());
            } else if (moveOrdered || !(objectPose == b.lastPose)) {
                Teleport(b, target, true);
            }
        }
    }

    void RecordStepVelocities() {
        for (const auto& owned : bodies) {
            BodyRecord& b = *owned;
            if (b.inWorld) {
                b.stepLinear = b.body->getLinearVelocity();
                b.stepAngular = b.body->getAngularVelocity();
                b.stepCenter = b.body->getCenterOfMassPosition();
            }
        }
    }

    // Parents before children, so that a body below another body lands where Bullet put it.
    // Kinematic bodies with no move ordered and dynamic ones asleep since the last write-back
    // (Bullet left them where they were) are passed over.
    void WriteBack() {
        writeOrder.clear();
        int deepest = 0;
        for (const auto& owned : bodies) {
            BodyRecord& b = *owned;
            if (!b.inWorld || (b.params.isKinematic && !b.kinematicTarget)) {
                continue;
            }
            int depth = 0;
            for (const Transform* t = b.rigidbody->transform().parent(); t; t = t->parent()) {
                ++depth;
            }
            if (!b.params.isKinematic) {
                const bool awake = b.body->isActive();
                const bool wasAwake = b.awake;
                b.awake = awake;
                if (!awake && !wasAwake && depth == 0) {
                    continue;
                }
            }
            deepest = std::max(deepest, depth);
            writeOrder.emplace_back(depth, &b);
        }
        // Depth by depth keeps each level in list order without a sort's scratch buffer.
        for (int level = 0; level <= deepest; ++level) {
            for (const auto& [depth, record] : writeOrder) {
                if (depth == level) {
                    WriteBody(*record, depth);
                }
            }
        }
    }

    void WriteBody(BodyRecord& b, int depth) {
        Transform& t = b.rigidbody->transform();
        if (b.params.isKinematic) {
            t.SetPosition(b.kinematicTarget->position);
            t.SetRotation(b.kinematicTarget->rotation);
            b.kinematicTarget.reset();
            return;
        }
        const btTransform& now = b.body->getWorldTransform();
        if (now == b.lastBodyTransform && depth == 0) {
            return;
        }
        const BodyPose objectPose = FromBullet(now) * Offset(-b.params.centerOfMass);
        t.SetPosition(objectPose.position);
        t.SetRotation(objectPose.rotation);
        b.lastBodyTransform = now;
        b.lastPose = BodyPose::World(t);
    }

    // ---- contacts --------------------------------------------------------------------------

    ColliderRecord* Resolve(const btCollisionObject* object, int childIndex) const {
        if (object->getUserIndex() == kColliderObject) {
            return static_cast<ColliderRecord*>(object->getUserPointer());
        }
        if (object->getUserIndex() == kBodyObject) {
            const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
            if (b->children.empty()) {
                return nullptr;
            }
            if (b->compound && childIndex >= 0 &&
                childIndex < static_cast<int>(b->children.size())) {
                return b->children[childIndex];
            }
            return b->children.front();
        }
        return nullptr;
    }

    Vec3 VelocityAt(const ColliderRecord& r, const btVector3& point) const {
        const BodyRecord* b = r.owner;
        if (!b || !b->body) {
            return Vec3(0, 0, 0);
        }
        if (b->params.isKinematic) {
            const btRigidBody& body = *b->body;
            return FromBullet(
                body.getLinearVelocity() +
                body.getAngularVelocity().cross(point - body.getCenterOfMassPosition()));
        }
        return FromBullet(b->stepLinear + b->stepAngular.cross(point - b->stepCenter));
    }

    void CollectContacts(std::vector<ContactPair>& out) {
        candidates.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int count = m->getNumContacts();
            const size_t manifoldStart = candidates.size();
            for (int j = 0; j < count; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderRecord* c0 = Resolve(m->getBody0(), pt.m_index0);
                ColliderRecord* c1 = Resolve(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1 || (c0->owner && c0->owner == c1->owner)) {
                    continue;
                }
                const bool swapped = c0->id > c1->id;
                ColliderRecord* a = swapped ? c1 : c0;
                ColliderRecord* b = swapped ? c0 : c1;
                // m_normalWorldOnB points from manifold body 1 towards body 0.
                const btVector3 towardsA = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                const btVector3 impulse = towardsA * pt.getAppliedImpulse();
                auto same = std::find_if(
                    candidates.begin() + manifoldStart, candidates.end(),
                    [&](const Candidate& c) { return c.colliderA == a && c.colliderB == b; });
                if (same == candidates.end()) {
                    candidates.push_back({a->id, b->id, a, b, &pt, swapped, impulse});
                } else {
                    same->impulse += impulse;
                    if (pt.getDistance() < same->deepest->getDistance()) {
                        same->deepest = &pt;
                        same->swapped = swapped;
                    }
                }
            }
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            return x.a < y.a || (x.a == y.a && x.b < y.b);
        });
        out.clear();
        for (size_t i = 0; i < candidates.size();) {
            const Candidate& first = candidates[i];
            const btManifoldPoint* deepest = first.deepest;
            bool deepestSwapped = first.swapped;
            btVector3 impulse(0, 0, 0);
            for (;
                 i < candidates.size() && candidates[i].a == first.a && candidates[i].b == first.b;
                 ++i) {
                impulse += candidates[i].impulse;
                if (candidates[i].deepest->getDistance() < deepest->getDistance()) {
                    deepest = candidates[i].deepest;
                    deepestSwapped = candidates[i].swapped;
                }
            }
            ContactPair pair;
            pair.a = first.a;
            pair.b = first.b;
            pair.colliderA = Ref<Collider>(first.colliderA->collider);
            pair.colliderB = Ref<Collider>(first.colliderB->collider);
            pair.bodyA = Ref<Rigidbody>(first.colliderA->owner ? first.colliderA->owner->rigidbody
                                                               : nullptr);
            pair.bodyB = Ref<Rigidbody>(first.colliderB->owner ? first.colliderB->owner->rigidbody
                                                               : nullptr);
            pair.trigger = first.colliderA->trigger || first.colliderB->trigger;
            const btVector3 point =
                (deepest->getPositionWorldOnA() + deepest->getPositionWorldOnB()) * 0.5f;
            pair.depth = deepest->getDistance();
            pair.point = FromBullet(point);
            pair.normal =
                FromBullet(deepestSwapped ? -deepest->m_normalWorldOnB : deepest->m_normalWorldOnB);
            pair.impulseOnA = FromBullet(impulse);
            pair.velocityA = VelocityAt(*first.colliderA, point);
            pair.velocityB = VelocityAt(*first.colliderB, point);
            out.push_back(std::move(pair));
        }
    }

    // Compares this step's pairs with the last step's and makes the events: exits first (a body
    // moving from one zone to the next leaves before it enters), then enters, then stays.
    void Diff(std::vector<ContactPair>& now, std::vector<ContactEvent>& events) {
        events.clear();
        events.reserve(pairs.size() + now.size());
        for (int pass = 0; pass < 3; ++pass) {
            const Phase wanted = pass == 0 ? Phase::Exit : pass == 1 ? Phase::Enter : Phase::Stay;
            size_t i = 0;
            size_t j = 0;
            while (i < pairs.size() || j < now.size()) {
                if (j == now.size() || (i < pairs.size() && pairs[i] < now[j])) {
                    if (wanted == Phase::Exit) {
                        events.push_back(
                            {Phase::Exit, pairs[i], {pairs[i].heard[0], pairs[i].heard[1]}});
                    }
                    ++i;
                } else if (i == pairs.size() || now[j] < pairs[i]) {
                    if (wanted == Phase::Enter) {
                        events.push_back({Phase::Enter, now[j], {true, true}, j, changes});
                    }
                    ++j;
                } else {
                    if (wanted == Phase::Stay) {
                        now[j].heard[0] = pairs[i].heard[0];
                        now[j].heard[1] = pairs[i].heard[1];
                        events.push_back(
                            {Phase::Stay, now[j], {now[j].heard[0], now[j].heard[1]}, j, changes});
                    }
                    ++i;
                    ++j;
                }
            }
        }
        pairs.swap(now);
    }

    ContactPair* FindPair(uint64_t a, uint64_t b) {
        ContactPair key;
        key.a = a;
        key.b = b;
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key);
        return it != pairs.end() && it->a == a && it->b == b ? &*it : nullptr;
    }

    static Collision MakeCollision(const ContactPair& pair, int side) {
        Collision c;
        Collider* self = (side == 0 ? pair.colliderA : pair.colliderB).Get();
        Collider* other = (side == 0 ? pair.colliderB : pair.colliderA).Get();
        Rigidbody* otherBody = (side == 0 ? pair.bodyB : pair.bodyA).Get();
        c.collider = other;
        c.rigidbody = otherBody;
        c.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
        c.transform = &c.gameObject->transform();
        c.thisCollider = self;
        c.point = pair.point;
        c.normal = side == 0 ? pair.normal : -pair.normal;
        const Vec3 mine = side == 0 ? pair.velocityA : pair.velocityB;
        const Vec3 theirs = side == 0 ? pair.velocityB : pair.velocityA;
        c.relativeVelocity = theirs - mine;
        c.impulse = side == 0 ? pair.impulseOnA : -pair.impulseOnA;
        return c;
    }

    // Calls the hook of `event` on every enabled component of `receiver`, checking before each
    // call that the pair and the other collider still exist (an earlier hook may have hidden or
    // destroyed anything).
    // `checked` is the change count when the pair and handles were last checked.
    void CallOn(GameObject& receiver, const ContactEvent& event, int side, uint64_t checked) {
        // Handles first: a hook may add or remove components while we walk.
        constexpr size_t kInline = 8;
        const auto& owned = receiver.components();
        Ref<Component> inlineRefs[kInline];
        std::vector<Ref<Component>> heapRefs;
        Ref<Component>* refs = inlineRefs;
        if (owned.size() > kInline) {
            heapRefs.resize(owned.size());
            refs = heapRefs.data();
        }
        const size_t count = owned.size();
        for (size_t i = 0; i < count; ++i) {
            refs[i].Reset(owned[i].get());
        }
        const Ref<Collider>& otherRef = side == 0 ? event.pair.colliderB : event.pair.colliderA;
        Collider* other = otherRef.Get();
        std::optional<Collision> collision;
        uint64_t seen = checked;
        for (size_t i = 0; i < count; ++i) {
            Component* component = refs[i].Get();
            if (!component || !component->isActiveAndEnabled()) {
                continue;
            }
            if (seen != changes || !other) {
                // A hook ended pairs or removed colliders: check again before going on.
                if (event.phase != Phase::Exit && !FindPair(event.pair.a, event.pair.b)) {
                    return;
                }
                other = otherRef.Get();
                if (!other) {
                    return;
                }
                collision.reset();
                seen = changes;
            }
            if (event.pair.trigger) {
                void (Component::*hook)(Collider&) =
                    event.phase == Phase::Enter  ? &Component::OnTriggerEnter
                    : event.phase == Phase::Stay ? &Component::OnTriggerStay
                                                 : &Component::OnTriggerExit;
                const char* name = event.phase == Phase::Enter  ? "OnTriggerEnter"
                                   : event.phase == Phase::Stay ? "OnTriggerStay"
                                                                : "OnTriggerExit";
                CallHook<Collider&>(*component, hook, *other, name);
            } else {
                void (Component::*hook)(const Collision&) =
                    event.phase == Phase::Enter  ? &Component::OnCollisionEnter
                    : event.phase == Phase::Stay ? &Component::OnCollisionStay
                                                 : &Component::OnCollisionExit;
                const char* name = event.phase == Phase::Enter  ? "OnCollisionEnter"
                                   : event.phase == Phase::Stay ? "OnCollisionStay"
                                                                : "OnCollisionExit";
                if (!collision) {
                    collision = MakeCollision(event.pair, side);
                }
                CallHook<const Collision&>(*component, hook, *collision, name);
            }
        }
    }

    // The objects that hear a side's events: its collider's object and its Rigidbody's.
    static void ReceiversOf(const ContactPair& pair, int side, Ref<GameObject> out[2]) {
        Collider* collider = (side == 0 ? pair.colliderA : pair.colliderB).Get();
        Rigidbody* body = (side == 0 ? pair.bodyA : pair.bodyB).Get();
        out[0] = Ref<GameObject>(collider ? &collider->gameObject() : nullptr);
        GameObject* bodyObject = body ? &body->gameObject() : nullptr;
        out[1] = Ref<GameObject>(bodyObject && out[0].Get() != bodyObject ? bodyObject : nullptr);
    }

    void Deliver(const ContactEvent& event, int side) {
        if (event.phase != Phase::Exit) {
            ContactPair* live = event.changes == changes ? &pairs[event.index]
                                                         : FindPair(event.pair.a, event.pair.b);
            if (!live) {
                return;
            }
            if (event.phase == Phase::Enter) {
                live->heard[side] = true;
            }
        }
        const uint64_t checked = changes;
        Ref<GameObject> receivers[2];
        ReceiversOf(event.pair, side, receivers);
        for (const Ref<GameObject>& receiver : receivers) {
            if (GameObject* object = receiver.Get()) {
                CallOn(*object, event, side, checked);
            }
        }
    }

    void Dispatch(std::vector<ContactEvent>& events) {
        if (events.empty()) {
            return;
        }
        inFlight.push_back(&events);
        for (size_t i = 0; i < events.size(); ++i) {
            for (int side = 0; side < 2; ++side) {
                if (events[i].pending[side]) {
                    events[i].pending[side] = false;
                    Deliver(events[i], side);
                }
            }
        }
        inFlight.pop_back();
    }

    void DeliverLate(std::vector<LateExit>& late) {
        for (LateExit& exit : late) {
            for (const Ref<GameObject>& receiver : exit.receivers) {
                GameObject* object = receiver.Get();
                if (object && object->activeInHierarchy()) {
                    CallOn(*object, exit.event, exit.side, changes);
                }
            }
        }
    }

    // Splits an ended pair into the Exit its surviving side hears now and the one its leaving
    // side may hear at the next step.
    void Split(const ContactPair& pair, const bool gone[2], const bool owed[2],
               std::vector<ContactEvent>& now) {
        ContactEvent event{Phase::Exit, pair, {false, false}};
        for (int side = 0; side < 2; ++side) {
            if (!owed[side]) {
                continue;
            }
            if (gone[side]) {
                LateExit late;
                ReceiversOf(pair, side, late.receivers);
                late.event = event;
                late.side = side;
                lateExits.push_back(std::move(late));
            } else {
                event.pending[side] = true;
            }
        }
        if (event.pending[0] || event.pending[1]) {
            now.push_back(std::move(event));
        }
    }

    // Ends every pair of the colliders `ids`; returns the Exits to tell at once (after the
    // caller's bookkeeping is done, since a hook may destroy anything).
    std::vector<ContactEvent> Depart(const std::vector<uint64_t>& ids, bool notify) {
        ++changes;
        std::vector<ContactEvent> now;
        auto leaving = [&](uint64_t id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        for (auto it = pairs.begin(); it != pairs.end();) {
            const bool gone[2] = {leaving(it->a), leaving(it->b)};
            if (!gone[0] && !gone[1]) {
                ++it;
                continue;
            }
            if (notify) {
                Split(*it, gone, it->heard, now);
            }
            it = pairs.erase(it);
        }
        for (std::vector<ContactEvent>* list : inFlight) {
            for (ContactEvent& event : *list) {
                const bool gone[2] = {leaving(event.pair.a), leaving(event.pair.b)};
                if (event.phase != Phase::Exit || (!gone[0] && !gone[1])) {
                    continue;
                }
                const bool owed[2] = {event.pending[0], event.pending[1]};
                event.pending[0] = event.pending[1] = false;
                if (notify) {
                    Split(event.pair, gone, owed, now);
                }
            }
        }
        return now;
    }

    // ---- registration ----------------------------------------------------------------------

    void RemoveCollider(Collider& collider, bool notify) {
        ColliderRecord* r = collider.record_;
        if (!r) {
            return;
        }
        std::vector<ContactEvent> exits = Depart({r->id}, notify);
        Unplace(*r);
        Unlist(*r);
        if (r->dirty) {
            std::erase(dirtyColliders, r);
        }
        collider.record_ = nullptr;
        collider.world_ = nullptr;
        const size_t index = r->index;
        colliders[index] = std::move(colliders.back());
        colliders[index]->index = index;
        colliders.pop_back();
        Dispatch(exits);
    }

    void RemoveBody(Rigidbody& rigidbody, bool notify) {
        BodyRecord* b = rigidbody.record_;
        if (!b) {
            return;
        }
        std::vector<uint64_t> ids;
        for (ColliderRecord* m : b->members) {
            ids.push_back(m->id);
        }
        for (ColliderRecord* t : b->triggers) {
            ids.push_back(t->id);
        }
        std::vector<ContactEvent> exits = Depart(ids, notify);
        DetachShape(*b);
        // Its colliders become static (or join a parent's body) at the next step.
        for (ColliderRecord* m : std::vector<ColliderRecord*>(b->members)) {
            m->placement = ColliderRecord::Placement::None;
            m->owner = nullptr;
            m->shape = {};
            MarkDirty(*m);
        }
        for (ColliderRecord* t : std::vector<ColliderRecord*>(b->triggers)) {
            Unplace(*t);
            MarkDirty(*t);
        }
        if (b->dirty) {
            std::erase(dirtyBodies, b);
        }
        rigidbody.record_ = nullptr;
        rigidbody.world_ = nullptr;
        const size_t index = b->index;
        bodies[index] = std::move(bodies.back());
        bodies[index]->index = index;
        bodies.pop_back();
        Dispatch(exits);
    }

    void ForEachInSubtree(GameObject& object, const std::function<void(GameObject&)>& visit) {
        visit(object);
        for (Transform* child : std::vector<Transform*>(object.transform().children())) {
            ForEachInSubtree(child->gameObject(), visit);
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; unhook any that did not.
    Impl& w = *impl_;
    for (const auto& r : w.colliders) {
        if (Collider* c = r->ref.Get()) {
            c->record_ = nullptr;
            c->world_ = nullptr;
        }
        if (r->object) {
            w.world.removeCollisionObject(r->object.get());
        }
    }
    for (const auto& b : w.bodies) {
        if (Rigidbody* rb = b->ref.Get()) {
            rb->record_ = nullptr;
            rb->world_ = nullptr;
        }
        if (b->inWorld) {
            w.world.removeRigidBody(b->body.get());
        }
    }
    w.bodies.clear();
    w.colliders.clear();
}

PhysicsWorld& PhysicsWorld::Current() {
    return Engine::Current().Subsystem<PhysicsWorld>();
}

void PhysicsWorld::FixedStep(float stepSeconds) {
    if (!(stepSeconds > 0) || !std::isfinite(stepSeconds)) {
        return;
    }
    Impl& w = *impl_;
    w.DetectChanges();
    w.SyncStructure();
    w.PushPoses();
    w.RecordStepVelocities();
    w.world.stepSimulation(stepSeconds, 0);
    ++w.steps;
    w.WriteBack();
    w.CollectContacts(w.found);
    std::vector<ContactEvent> events;
    events.swap(w.stepEvents);
    w.Diff(w.found, events);
    std::vector<LateExit> late;
    late.swap(w.lateExits);
    w.DeliverLate(late);
    w.Dispatch(events);
    events.clear();
    w.stepEvents.swap(events);
}

void PhysicsWorld::OnTeleported(GameObject& object) {
    Impl& w = *impl_;
    w.SyncStructure();
    w.ForEachInSubtree(object, [&](GameObject& o) {
        for (const auto& component : o.components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) {
                rb->movePosition_.reset();
                rb->moveRotation_.reset();
                rb->pendingVelocity_ = rb->pendingAngularVelocity_ = Vec3(0, 0, 0);
                if (rb->record_ && rb->world_ == this && rb->record_->body) {
                    rb->record_->kinematicTarget.reset();
                    w.Teleport(*rb->record_, BodyPose::World(rb->transform()), false);
                }
            } else if (auto* c = dynamic_cast<Collider*>(component.get())) {
                ColliderRecord* r = c->record_;
                if (r && c->world_ == this && r->placement == ColliderRecord::Placement::Own) {
                    BodyPose pose;
                    Vec3 scale;
                    Walk(c->transform(), nullptr, nullptr, nullptr, pose, scale);
                    w.MoveOwnObject(*r, pose * Offset(r->key.center * r->scale));
                }
            }
        }
    });
}

void PhysicsWorld::OnObjectDestroyed(GameObject& object) {
    std::vector<Ref<Component>> components;
    for (const auto& component : object.components()) {
        components.emplace_back(component.get());
    }
    for (const Ref<Component>& ref : components) {
        if (auto* c = dynamic_cast<Collider*>(ref.Get()); c && c->world_ == this) {
            Unregister(*c);
        } else if (auto* rb = dynamic_cast<Rigidbody*>(ref.Get()); rb && rb->world_ == this) {
            Unregister(*rb);
        }
    }
}

namespace {

// Closest hit, keeping which child of a compound body was hit.
struct RayCallback : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    int childIndex = -1;
    std::function<bool(const btCollisionObject*)> accept;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) &&
               accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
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
        if (point.getDistance() > 0) {
            return 0;
        }
        if (wrap0->getCollisionObject() == probe) {
            hits.emplace_back(wrap1->getCollisionObject(), index1);
        } else {
            hits.emplace_back(wrap0->getCollisionObject(), index0);
        }
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, const QueryFilter& filter) {
    const float length = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-6f || !(maxDistance > 0)) {
        return false;
    }
    Impl& w = *impl_;
    w.SyncStructure();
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
            const ColliderRecord* r = w.Resolve(object, -1);
            const GameObject* owner = nullptr;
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
    w.world.rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return false;
    }
    ColliderRecord* r = w.Resolve(callback.m_collisionObject, callback.childIndex);
    if (!r) {
        return false;
    }
    hit.distance = callback.m_closestHitFraction * distance;
    hit.point = origin + unit * hit.distance;
    const float normalLength = static_cast<float>(callback.normal.length());
    hit.normal = normalLength > 0 ? FromBullet(callback.normal) / normalLength : -unit;
    hit.collider = r->collider;
    hit.rigidbody = r->owner ? r->owner->rigidbody : nullptr;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   const QueryFilter& filter) {
    std::vector<Collider*> out;
    if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) {
        return out;
    }
    Impl& w = *impl_;
    w.SyncStructure();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    OverlapCallback callback;
    callback.probe = &probe;
    callback.accept = [&](const btCollisionObject* object) {
        return filter.hitTriggers || object->hasContactResponse();
    };
    w.world.contactTest(&probe, callback);
    std::vector<ColliderRecord*> records;
    for (const auto& [object, index] : callback.hits) {
        ColliderRecord* r = w.Resolve(object, index);
        if (!r || (!filter.hitTriggers && r->trigger)) {
            continue;
        }
        if (filter.ignore) {
            const GameObject* owner =
                r->owner ? &r->owner->rigidbody->gameObject() : &r->collider->gameObject();
            if (UnderObject(owner, filter.ignore)) {
                continue;
            }
        }
        records.push_back(r);
    }
    std::sort(records.begin(), records.end(),
              [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (ColliderRecord* r : records) {
        out.push_back(r->collider);
    }
    return out;
}

Vec3 PhysicsWorld::gravity() const {
    return FromBullet(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& metresPerSecondSquared) {
    if (!Finite(metresPerSecondSquared)) {
        Log::Error("Gravity must be a finite vector; kept the old one");
        return;
    }
    Impl& w = *impl_;
    w.world.setGravity(ToBullet(metresPerSecondSquared));
    for (const auto& b : w.bodies) {
        if (b->body && b->params.useGravity && !b->params.isKinematic) {
            b->body->setGravity(w.world.getGravity());
            b->body->activate(true);
        }
    }
}

long long PhysicsWorld::stepCount() const {
    return impl_->steps;
}

btDiscreteDynamicsWorld* PhysicsWorld::world() {
    impl_->SyncStructure();
    return &impl_->world;
}

void PhysicsWorld::Prepare() {
    impl_->SyncStructure();
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.record_) {
        return;
    }
    Impl& w = *impl_;
    auto r = std::make_unique<ColliderRecord>();
    r->collider = &collider;
    r->ref = Ref<Collider>(&collider);
    r->id = w.nextColliderId++;
    r->index = w.colliders.size();
    r->kind = collider.shape();
    r->otherSlot = w.others.size();
    w.others.push_back(r.get());
    collider.record_ = r.get();
    collider.world_ = this;
    w.MarkDirty(*r);
    w.colliders.push_back(std::move(r));
}

void PhysicsWorld::Unregister(Collider& collider) {
    impl_->RemoveCollider(collider, true);
}

void PhysicsWorld::Forget(Collider& collider) {
    impl_->RemoveCollider(collider, false);
}

void PhysicsWorld::Register(Rigidbody& rigidbody) {
    if (rigidbody.record_) {
        return;
    }
    for (Rigidbody* other : rigidbody.gameObject().GetComponents<Rigidbody>()) {
        if (other != &rigidbody && other->record_) {
            // Two bodies would fight over one transform.
            Log::Error("Rigidbody on '" + rigidbody.gameObject().Path() +
                       "': the object already has a Rigidbody; this one is ignored");
            return;
        }
    }
    Impl& w = *impl_;
    auto b = std::make_unique<BodyRecord>();
    b->rigidbody = &rigidbody;
    b->ref = Ref<Rigidbody>(&rigidbody);
    b->id = w.nextBodyId++;
    b->index = w.bodies.size();
    rigidbody.record_ = b.get();
    rigidbody.world_ = this;
    w.MarkDirty(*b);
    w.bodies.push_back(std::move(b));
    w.writeOrder.reserve(w.bodies.size());
    // Colliders already registered below it now move with it.
    for (Collider* c : rigidbody.gameObject().GetComponentsInChildren<Collider>(true)) {
        if (c->record_ && c->world_ == this) {
            w.MarkDirty(*c->record_);
        }
    }
}

void PhysicsWorld::Unregister(Rigidbody& rigidbody) {
    impl_->RemoveBody(rigidbody, true);
}

void PhysicsWorld::Forget(Rigidbody& rigidbody) {
    impl_->RemoveBody(rigidbody, false);
}

}  // namespace lockhaul
