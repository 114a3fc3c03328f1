#include "platform/physics/physics_sync.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collision_object_tag.hpp"
#include "platform/physics/physics_world.hpp"

namespace lockhaul {
namespace {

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

// The world scale of `from` multiplied up in the order Walk does it, to the same bits, for a
// collider on a body's object or below it.
Vec3 WalkedScale(const Transform& from, const Transform& stop) {
    Vec3 lossy(1, 1, 1);
    for (const Transform* t = &from; t && t != &stop; t = t->parent()) {
        lossy = t->localScale() * lossy;
    }
    Vec3 stopScale(1, 1, 1);
    for (const Transform* a = &stop; a; a = a->parent()) {
        stopScale = a->localScale() * stopScale;
    }
    return stopScale * lossy;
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
    return {c.friction(), c.rollingFriction(), c.restitution()};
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

// Longest chain of transforms (the piece's own and its parents') a settled static piece is
// checked by from its compact copy; pieces deeper than this are checked from their record.
constexpr size_t kStaticChain = 4;

// Takes the record at `index` out, moving the last one into its slot.
template <class Record>
void SwapRemove(std::vector<std::unique_ptr<Record>>& records, size_t index) {
    records[index] = std::move(records.back());
    records[index]->index = index;
    records.pop_back();
}

// How many pieces ahead the check after a move asks for a piece's first transform to be fetched.
constexpr size_t kPrefetchAhead = 8;
// Static pieces placed at once (a scene's worth) after which the broadphase's static tree is
// built again from the top, and the steps until then.
constexpr int kStaticTreeRebuildPieces = 64;
constexpr int kStaticTreeRebuildSteps = 3;

}  // namespace

// A settled static piece (its own collision object, no body) as last placed: its chain of
// transforms and their change counts, side by side with the other pieces' so that the check
// after a move streams through them; a difference sends the piece through the full check of its
// record. Its values need no copy: the collider tells when they are set.
struct StaticPiece {
    ColliderRecord* record = nullptr;
    uint32_t chainLength = 0;
    const Transform* chain[kStaticChain] = {};
    uint32_t chainChanges[kStaticChain] = {};
};

bool PhysicsSync::OwnerFilter::needBroadphaseCollision(btBroadphaseProxy* a,
                                                       btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
        return false;
    }
    const int ownerA = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
    const int ownerB = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
    return ownerA <= 0 || ownerA != ownerB;
}

PhysicsSync::PhysicsSync(PhysicsWorld& owner) : owner_(&owner) {
    world_.setGravity(btVector3(0, -PhysicsWorld::kGravity, 0));
    // Static and sleeping objects keep their bounds; we refresh the ones we move.
    world_.setForceUpdateAllAabbs(false);
    // Bounds of a moving object reach ahead along its motion (by half its size): a car or
    // walker then searches the broadphase trees every few steps, not at every step.
    broadphase_.setVelocityPrediction(1.0f);
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    // Bullet keeps one hook for the process; ours reads only the objects it is given.
    gContactAddedCallback = &CombineChildMaterials;
    // Friction along two fixed directions per contact, not only against the sliding: with
    // one, a load on a turning bed creeps outwards even far below its friction limit.
    world_.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
}

PhysicsSync::~PhysicsSync() {
    // Components normally leave before the world goes; unhook any that did not.
    for (const auto& r : colliders_) {
        if (Collider* c = r->ref.Get()) {
            c->record_ = nullptr;
            c->world_ = nullptr;
        }
        if (r->object) {
            world_.removeCollisionObject(r->object.get());
        }
    }
    for (const auto& b : bodies_) {
        if (Rigidbody* rb = b->ref.Get()) {
            rb->record_ = nullptr;
            rb->world_ = nullptr;
        }
        if (b->inWorld) {
            world_.removeRigidBody(b->body.get());
        }
    }
    bodies_.clear();
    colliders_.clear();
    for (const auto& [transform, users] : watched_) {
        if (transform->watcher() == this) {
            transform->SetWatcher(nullptr);
        }
    }
}

void PhysicsSync::MarkDirty(ColliderRecord& r) {
    if (!r.dirty) {
        r.dirty = true;
        dirtyColliders_.push_back(&r);
        ToOthers(r);
    }
}

void PhysicsSync::Snapshot(StaticPiece& p, const ColliderRecord& r) {
    p.record = const_cast<ColliderRecord*>(&r);
    p.chainLength = static_cast<uint32_t>(r.chain.size());
    for (size_t i = 0; i < r.chain.size(); ++i) {
        p.chain[i] = r.chain[i];
        p.chainChanges[i] = r.chainChanges[i];
    }
}

void PhysicsSync::DropOther(ColliderRecord& r) {
    ColliderRecord* last = others_.back();
    others_[r.otherSlot] = last;
    last->otherSlot = r.otherSlot;
    others_.pop_back();
}

void PhysicsSync::DropStatic(ColliderRecord& r) {
    const size_t slot = static_cast<size_t>(r.staticSlot);
    Unwatch(statics_[slot]);
    if (slot + 1 != statics_.size()) {
        statics_[slot] = statics_.back();
        statics_[slot].record->staticSlot = static_cast<int>(slot);
    }
    statics_.pop_back();
    r.staticSlot = -1;
}

void PhysicsSync::ToOthers(ColliderRecord& r) {
    if (r.staticSlot < 0) {
        return;
    }
    DropStatic(r);
    r.otherSlot = others_.size();
    others_.push_back(&r);
}

// Moves a freshly placed piece to the static list when it is one. Mesh pieces stay with the
// others: their mesh may be edited in place, which no setter tells.
void PhysicsSync::ToStatics(ColliderRecord& r) {
    if (r.staticSlot >= 0 || r.dirty || r.placement != ColliderRecord::Placement::Own || r.owner ||
        r.kind == ColliderShape::Mesh || r.chain.empty() || r.chain.size() > kStaticChain ||
        r.chain.size() != r.chainChanges.size() || !Watch(r.chain)) {
        return;
    }
    DropOther(r);
    r.staticSlot = static_cast<int>(statics_.size());
    statics_.emplace_back();
    Snapshot(statics_.back(), r);
}

void PhysicsSync::Unlist(ColliderRecord& r) {
    if (r.staticSlot >= 0) {
        DropStatic(r);
    } else {
        DropOther(r);
    }
}

// Whether no transform of the piece's chain changed since the copy was taken.
bool PhysicsSync::ChainUnmoved(const StaticPiece& p) {
    for (uint32_t i = 0; i < p.chainLength; ++i) {
        if (p.chain[i]->changes() != p.chainChanges[i]) {
            return false;
        }
    }
    return true;
}

void PhysicsSync::Edited(ColliderRecord& r) {
    if (!r.edited) {
        r.edited = true;
        edited_.push_back(&r);
    }
}

void PhysicsSync::MarkDirty(BodyRecord& b) {
    if (!b.dirty) {
        b.dirty = true;
        dirtyBodies_.push_back(&b);
    }
}

void PhysicsSync::OnTransformChanged(Transform&) {
    staticsMoved_ = true;
}

void PhysicsSync::OnTransformDestroyed(Transform& transform) {
    watched_.erase(&transform);
    staticsMoved_ = true;
}

// Whether every transform of the chain tells this world of its changes (one watched by
// another system cannot); counts this piece as a user of each.
bool PhysicsSync::Watch(const std::vector<const Transform*>& chain) {
    for (const Transform* t : chain) {
        if (t->watcher() != nullptr && t->watcher() != this) {
            return false;
        }
    }
    for (const Transform* t : chain) {
        auto* mutableT = const_cast<Transform*>(t);
        mutableT->SetWatcher(this);
        ++watched_[mutableT];
    }
    return true;
}

void PhysicsSync::Unwatch(const StaticPiece& p) {
    for (uint32_t i = 0; i < p.chainLength; ++i) {
        auto it = watched_.find(const_cast<Transform*>(p.chain[i]));
        if (it != watched_.end() && --it->second == 0) {
            it->first->SetWatcher(nullptr);
            watched_.erase(it);
        }
    }
}

BodyRecord* PhysicsSync::FindOwner(const Collider& collider) {
    for (Transform* t = &collider.transform(); t; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb && rb->record_ && rb->world_ == owner_) {
                return rb->record_;
            }
        }
    }
    return nullptr;
}

void PhysicsSync::WakeAround(const btCollisionObject& object) {
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    const btVector3 margin(kWakeMarginMetres, kWakeMarginMetres, kWakeMarginMetres);
    WakeCallback wake;
    broadphase_.aabbTest(min - margin, max + margin, wake);
}

// Takes the body out of the world and off its shapes, so that members may be rebuilt.
void PhysicsSync::DetachShape(BodyRecord& b) {
    if (b.inWorld) {
        world_.removeRigidBody(b.body.get());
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

void PhysicsSync::Unplace(ColliderRecord& r) {
    ToOthers(r);
    if (r.placement == ColliderRecord::Placement::Member && r.owner) {
        std::erase(r.owner->members, &r);
        DetachShape(*r.owner);
        MarkDirty(*r.owner);
    } else if (r.placement == ColliderRecord::Placement::Own && r.object) {
        if (!r.trigger) {
            WakeAround(*r.object);
        }
        world_.removeCollisionObject(r.object.get());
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

void PhysicsSync::Place(ColliderRecord& r) {
    Unplace(r);
    Collider& c = *r.collider;
    BodyRecord* owner = FindOwner(c);
    r.key = ShapeFactory::KeyOf(c, r.kind);
    r.trigger = c.isTrigger();
    ReadMaterial(r);
    const Transform* stop = owner && !r.trigger ? &owner->rigidbody->transform() : nullptr;
    BodyPose pose;
    r.chain.clear();
    Walk(c.transform(), stop, nullptr, &r.chain, pose, r.scale);
    RememberChanges(r);
    std::string error;
    r.shape = shapes_.Make(c, r.scale, owner != nullptr || r.trigger, error);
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
    world_.addCollisionObject(object.get(), group, MaskOf(group));
    r.object = std::move(object);
    r.placement = ColliderRecord::Placement::Own;
    if (group == kStaticGroup) {
        WakeAround(*r.object);
        ++freshStatics_;
    }
    ToStatics(r);
}

void PhysicsSync::ReadMaterial(ColliderRecord& r) {
    r.setMaterial = MaterialAsSet(*r.collider);
    std::string error;
    r.material = SurfaceMaterial::Of(*r.collider, error);
    if (!error.empty()) {
        Log::Error(error);
    }
}

// A body whose colliders share one material carries it, and Bullet combines it as usual;
// mixed ones are combined per child by CombineChildMaterials.
void PhysicsSync::ApplyBodyMaterial(BodyRecord& b) {
    btRigidBody& body = *b.body;
    const SurfaceMaterial first = b.children.empty() ? SurfaceMaterial{} : b.children[0]->material;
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

void PhysicsSync::ApplyTuning(BodyRecord& b, const BodyParams& p) {
    btRigidBody& body = *b.body;
    body.setDamping(1 - std::exp(-p.drag), 1 - std::exp(-p.angularDrag));
    body.setAngularFactor(p.freezeRotation ? 0 : 1);
    if (p.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(p.isKinematic ? btVector3(0, 0, 0) : world_.getGravity());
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

btVector3 PhysicsSync::Inertia(btCollisionShape* shape, float mass) {
    btVector3 inertia(0, 0, 0);
    if (shape == nullptr || shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) {
        // A body without colliders turns like a half-metre ball.
        const btScalar i = 0.1f * mass;
        return btVector3(i, i, i);
    }
    shape->calculateLocalInertia(mass, inertia);
    return inertia;
}

void PhysicsSync::BuildBody(BodyRecord& b) {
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
        RememberChanges(*m);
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
    world_.addRigidBody(&body, group, shape == &b.empty ? 0 : MaskOf(group));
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

void PhysicsSync::SyncStructure() {
    // An emptied world (a scene left) starts its broadphase trees afresh: their shape and
    // counters carry the old scene's history, and with them the order in which the next scene's
    // pairs form, so a scene loaded again would play out differently from its first run.
    if (world_.getNumCollisionObjects() == 0) {
        broadphase_.resetPool(&dispatcher_);
        staticTreeRebuildIn_ = 0;
    }
    freshStatics_ = 0;
    while (!dirtyColliders_.empty() || !dirtyBodies_.empty()) {
        std::vector<ColliderRecord*> colliderList;
        colliderList.swap(dirtyColliders_);
        for (ColliderRecord* r : colliderList) {
            r->dirty = false;
            Place(*r);
        }
        std::vector<BodyRecord*> bodyList;
        bodyList.swap(dirtyBodies_);
        for (BodyRecord* b : bodyList) {
            b->dirty = false;
            BuildBody(*b);
        }
    }
    // A scene's worth at once, not pieces coming and going one by one during play.
    if (freshStatics_ >= kStaticTreeRebuildPieces) {
        staticTreeRebuildIn_ = kStaticTreeRebuildSteps;
    }
}

// Bullet grows its tree of resting objects one insertion at a time, which leaves a scene's
// worth of pieces in a poor tree: a ray or a moving body's pair search then looks into
// many more boxes than a tree built from the top. Built once after a load, it stays good.
void PhysicsSync::RebuildStaticTreeWhenDue() {
    if (staticTreeRebuildIn_ > 0 && --staticTreeRebuildIn_ == 0) {
        broadphase_.m_sets[1].optimizeTopDown();
    }
}

void PhysicsSync::MoveOwnObject(ColliderRecord& r, const BodyPose& pose) {
    if (!r.trigger) {
        WakeAround(*r.object);  // what rested on it at the old place
    }
    r.pose = pose;
    r.object->setWorldTransform(ToBullet(pose));
    r.object->setInterpolationWorldTransform(ToBullet(pose));
    world_.updateSingleAabb(r.object.get());
    if (!r.trigger) {
        WakeAround(*r.object);
    }
}

void PhysicsSync::ChangeMaterial(ColliderRecord& r) {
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
void PhysicsSync::DetectChanges() {
    RebuildStaticTreeWhenDue();
    for (const auto& owned : bodies_) {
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
    // The settled static pieces, most of a level: those whose values were set, and all of them
    // from their compact copies only after a watched transform moved.
    for (ColliderRecord* r : edited_) {
        if (r->staticSlot >= 0) {
            const auto slot = static_cast<size_t>(r->staticSlot);
            CheckCollider(*r);
            if (r->staticSlot == static_cast<int>(slot)) {
                Snapshot(statics_[slot], *r);
            }
        }
    }
    if (staticsMoved_) {
        staticsMoved_ = false;
        for (size_t i = 0; i < statics_.size();) {
            if (i + kPrefetchAhead < statics_.size()) {
                __builtin_prefetch(statics_[i + kPrefetchAhead].chain[0]);
            }
            if (ChainUnmoved(statics_[i])) {
                ++i;
                continue;
            }
            ColliderRecord& r = *statics_[i].record;
            CheckCollider(r);
            // Still settled: take the new values. Gone to the others: the last piece took its
            // slot and is checked next.
            if (r.staticSlot == static_cast<int>(i)) {
                Snapshot(statics_[i], r);
                ++i;
            }
        }
    }
    for (size_t i = 0; i < others_.size(); ++i) {
        CheckCollider(*others_[i]);
    }
    for (ColliderRecord* r : edited_) {
        r->edited = false;
    }
    edited_.clear();
}

// Notices a collider's changed values, scale, parents and placement.
void PhysicsSync::CheckCollider(ColliderRecord& r) {
    if (r.dirty) {
        return;
    }
    Collider& c = *r.collider;
    // Values change through the setters, which tell; a mesh may also be edited in place.
    const bool valuesMayDiffer = r.edited || r.kind == ColliderShape::Mesh;
    if (valuesMayDiffer && !(ShapeFactory::KeyOf(c, r.kind) == r.key)) {
        MarkDirty(r);
        return;
    }
    if (r.placement == ColliderRecord::Placement::None) {
        return;
    }
    if (valuesMayDiffer && !SameBits(MaterialAsSet(c), r.setMaterial)) {
        ChangeMaterial(r);
    }
    const bool member = r.placement == ColliderRecord::Placement::Member;
    // Most of a level's pieces never move: their chains tell so without the arithmetic. A
    // member sits still on its body unless its chain moved or a scale above it changed.
    if (!member && ChainUnchanged(r)) {
        return;
    }
    if (member && (r.chain.empty() || ChainUnchanged(r)) &&
        WalkedScale(c.transform(), r.owner->rigidbody->transform()) == r.scale) {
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
        RememberChanges(r);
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

void PhysicsSync::Teleport(BodyRecord& b, const BodyPose& objectPose, bool keepVelocity) {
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
        world_.updateSingleAabb(&body);
    }
    b.lastPose = objectPose;
    b.lastBodyTransform = body.getWorldTransform();
}

void PhysicsSync::PushPoses() {
    for (const auto& owned : bodies_) {
        BodyRecord& b = *owned;
        if (!b.inWorld) {
            continue;
        }
        Rigidbody& rb = *b.rigidbody;
        const bool moveOrdered = rb.movePosition_ || rb.moveRotation_;
        const Transform& t = rb.transform();
        // A kinematic body on a root object that did not move since its last push stays
        // where Bullet has it (at rest, as a push of the same placement would leave it).
        if (b.params.isKinematic && !moveOrdered && !t.parent() && b.pushedChanges == t.changes()) {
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

void PhysicsSync::RecordStepVelocities() {
    for (const auto& owned : bodies_) {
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
void PhysicsSync::WriteBack() {
    writeOrder_.clear();
    int deepest = 0;
    for (const auto& owned : bodies_) {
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
        writeOrder_.emplace_back(depth, &b);
    }
    // Depth by depth keeps each level in list order without a sort's scratch buffer.
    for (int level = 0; level <= deepest; ++level) {
        for (const auto& [depth, record] : writeOrder_) {
            if (depth == level) {
                WriteBody(*record, depth);
            }
        }
    }
}

void PhysicsSync::WriteBody(BodyRecord& b, int depth) {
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

Vec3 PhysicsSync::VelocityAt(const ColliderRecord& r, const btVector3& point) const {
    const BodyRecord* b = r.owner;
    if (!b || !b->body) {
        return Vec3(0, 0, 0);
    }
    if (b->params.isKinematic) {
        const btRigidBody& body = *b->body;
        return FromBullet(body.getLinearVelocity() +
                          body.getAngularVelocity().cross(point - body.getCenterOfMassPosition()));
    }
    return FromBullet(b->stepLinear + b->stepAngular.cross(point - b->stepCenter));
}

void PhysicsSync::CollectContacts(std::vector<ContactPair>& out) {
    candidates_.clear();
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        const size_t manifoldStart = candidates_.size();
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRecord* c0 = ColliderOfObject(m->getBody0(), pt.m_index0);
            ColliderRecord* c1 = ColliderOfObject(m->getBody1(), pt.m_index1);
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
                candidates_.begin() + manifoldStart, candidates_.end(),
                [&](const Candidate& c) { return c.colliderA == a && c.colliderB == b; });
            if (same == candidates_.end()) {
                candidates_.push_back({a->id, b->id, a, b, &pt, swapped, impulse});
            } else {
                same->impulse += impulse;
                if (pt.getDistance() < same->deepest->getDistance()) {
                    same->deepest = &pt;
                    same->swapped = swapped;
                }
            }
        }
    }
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
        return x.a < y.a || (x.a == y.a && x.b < y.b);
    });
    out.clear();
    for (size_t i = 0; i < candidates_.size();) {
        const Candidate& first = candidates_[i];
        const btManifoldPoint* deepest = first.deepest;
        bool deepestSwapped = first.swapped;
        btVector3 impulse(0, 0, 0);
        for (; i < candidates_.size() && candidates_[i].a == first.a && candidates_[i].b == first.b;
             ++i) {
            impulse += candidates_[i].impulse;
            if (candidates_[i].deepest->getDistance() < deepest->getDistance()) {
                deepest = candidates_[i].deepest;
                deepestSwapped = candidates_[i].swapped;
            }
        }
        ContactPair pair;
        pair.a = first.a;
        pair.b = first.b;
        pair.colliderA = Ref<Collider>(first.colliderA->collider);
        pair.colliderB = Ref<Collider>(first.colliderB->collider);
        pair.bodyA =
            Ref<Rigidbody>(first.colliderA->owner ? first.colliderA->owner->rigidbody : nullptr);
        pair.bodyB =
            Ref<Rigidbody>(first.colliderB->owner ? first.colliderB->owner->rigidbody : nullptr);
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

// The records' side of a Rigidbody leaving.
void PhysicsSync::ForEachInSubtree(GameObject& object,
                                   const std::function<void(GameObject&)>& visit) {
    visit(object);
    for (Transform* child : std::vector<Transform*>(object.transform().children())) {
        ForEachInSubtree(child->gameObject(), visit);
    }
}

void PhysicsSync::Add(Collider& collider) {
    auto r = std::make_unique<ColliderRecord>();
    r->collider = &collider;
    r->ref = Ref<Collider>(&collider);
    r->id = nextColliderId_++;
    r->index = colliders_.size();
    r->kind = collider.shape();
    r->otherSlot = others_.size();
    others_.push_back(r.get());
    collider.record_ = r.get();
    collider.world_ = owner_;
    MarkDirty(*r);
    colliders_.push_back(std::move(r));
}

bool PhysicsSync::Add(Rigidbody& rigidbody) {
    for (Rigidbody* other : rigidbody.gameObject().GetComponents<Rigidbody>()) {
        if (other != &rigidbody && other->record_) {
            // Two bodies would fight over one transform.
            Log::Error("Rigidbody on '" + rigidbody.gameObject().Path() +
                       "': the object already has a Rigidbody; this one is ignored");
            return false;
        }
    }
    auto b = std::make_unique<BodyRecord>();
    b->rigidbody = &rigidbody;
    b->ref = Ref<Rigidbody>(&rigidbody);
    b->id = nextBodyId_++;
    b->index = bodies_.size();
    rigidbody.record_ = b.get();
    rigidbody.world_ = owner_;
    MarkDirty(*b);
    bodies_.push_back(std::move(b));
    writeOrder_.reserve(bodies_.size());
    // Colliders already registered below it now move with it.
    for (Collider* c : rigidbody.gameObject().GetComponentsInChildren<Collider>(true)) {
        if (c->record_ && c->world_ == owner_) {
            MarkDirty(*c->record_);
        }
    }
    return true;
}

void PhysicsSync::Remove(Collider& collider) {
    ColliderRecord* r = collider.record_;
    Unplace(*r);
    Unlist(*r);
    if (r->dirty) {
        std::erase(dirtyColliders_, r);
    }
    if (r->edited) {
        std::erase(edited_, r);
    }
    collider.record_ = nullptr;
    collider.world_ = nullptr;
    SwapRemove(colliders_, r->index);
}

void PhysicsSync::Remove(Rigidbody& rigidbody) {
    BodyRecord* b = rigidbody.record_;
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
        std::erase(dirtyBodies_, b);
    }
    rigidbody.record_ = nullptr;
    rigidbody.world_ = nullptr;
    SwapRemove(bodies_, b->index);
}

void PhysicsSync::CollidersOf(const Rigidbody& rigidbody, std::vector<uint64_t>& out) {
    out.clear();
    for (const ColliderRecord* m : rigidbody.record_->members) {
        out.push_back(m->id);
    }
    for (const ColliderRecord* t : rigidbody.record_->triggers) {
        out.push_back(t->id);
    }
}

void PhysicsSync::Teleported(GameObject& object) {
    SyncStructure();
    ForEachInSubtree(object, [&](GameObject& o) {
        for (const auto& component : o.components()) {
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) {
                rb->movePosition_.reset();
                rb->moveRotation_.reset();
                rb->pendingVelocity_ = rb->pendingAngularVelocity_ = Vec3(0, 0, 0);
                if (rb->record_ && rb->world_ == owner_ && rb->record_->body) {
                    rb->record_->kinematicTarget.reset();
                    Teleport(*rb->record_, BodyPose::World(rb->transform()), false);
                }
            } else if (auto* c = dynamic_cast<Collider*>(component.get())) {
                ColliderRecord* r = c->record_;
                if (r && c->world_ == owner_ && r->placement == ColliderRecord::Placement::Own) {
                    BodyPose pose;
                    Vec3 scale;
                    Walk(c->transform(), nullptr, nullptr, nullptr, pose, scale);
                    MoveOwnObject(*r, pose * Offset(r->key.center * r->scale));
                }
            }
        }
    });
}

void PhysicsSync::SetGravity(const btVector3& gravity) {
    world_.setGravity(gravity);
    for (const auto& b : bodies_) {
        if (b->body && b->params.useGravity && !b->params.isKinematic) {
            b->body->setGravity(world_.getGravity());
            b->body->activate(true);
        }
    }
}

}  // namespace lockhaul
