/*
 * Runs one fixed physics step at a time and passes the public calls on to three parts held in one
 * Impl. A step goes through PhysicsSync to Bullet and back, then hands the touching pairs to
 * ContactDispatcher, so hooks run after the bodies have been written back. Queries share the same
 * Bullet world and can have pending bodies built through a callback. Leaving colliders and bodies
 * take one path, in which pairs end before records are removed.
 */
#include "platform/physics/physics_world.hpp"

#include <cmath>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/bullet_allocator.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/contact_dispatcher.hpp"
#include "platform/physics/physics_queries.hpp"
#include "platform/physics/physics_sync.hpp"

namespace lockhaul {

// The three jobs side by side: Bullet kept in step with the components, the contact hooks, and
// the queries.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner) : sync(owner) {}

    PhysicsSync sync;
    ContactDispatcher contacts;
    // Members are built in declaration order, so sync has to stay above queries, which takes its
    // world here. The callback lets a query build bodies registered since the last step.
    PhysicsQueries queries{sync.world(), [this] { sync.SyncStructure(); }};
    std::vector<ContactPair> found;    // scratch for the step
    std::vector<uint64_t> leavingIds;  // scratch for a Rigidbody's departure
    long long steps = 0;
};

PhysicsWorld::PhysicsWorld() {
    // Before the first Bullet object, so that Bullet's own pools come from it too.
    BulletAllocator::Install();
    impl_ = std::make_unique<Impl>(*this);
}

// Defined here because deleting impl_ needs the complete Impl, which the header only declares.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() {
    return Engine::Current().Subsystem<PhysicsWorld>();
}

void PhysicsWorld::FixedStep(float stepSeconds) {
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; isfinite then
    // stops infinity. A refused step is not counted and sends no contacts.
    if (!(stepSeconds > 0) || !std::isfinite(stepSeconds)) {
        return;
    }
    Impl& w = *impl_;
    w.sync.DetectChanges();
    w.sync.SyncStructure();
    w.sync.PushPoses();
    w.sync.RecordStepVelocities();
    // With 0 as the substep limit Bullet advances once by exactly stepSeconds, without its own
    // time accumulator or interpolation.
    w.sync.world().stepSimulation(stepSeconds, 0);
    // Counted before Deliver, so a contact hook that reads stepCount() already sees the step it
    // belongs to.
    ++w.steps;
    w.sync.WriteBack();
    w.sync.CollectContacts(w.found);
    w.contacts.Deliver(w.found);
}

void PhysicsWorld::OnTeleported(GameObject& object) {
    impl_->sync.Teleported(object);
}

void PhysicsWorld::OnObjectDestroyed(GameObject& object) {
    // The list is copied into Refs first because Unregister can run hooks, and a hook may change
    // this object's components during the loop. A Ref that gives null fails both casts and is
    // passed over.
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

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, const QueryFilter& filter) {
    return impl_->queries.Raycast(origin, direction, maxDistance, hit, filter);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   const QueryFilter& filter) {
    return impl_->queries.OverlapSphere(center, radius, filter);
}

Vec3 PhysicsWorld::gravity() const {
    return FromBullet(impl_->sync.world().getGravity());
}

void PhysicsWorld::SetGravity(const Vec3& metresPerSecondSquared) {
    if (!Finite(metresPerSecondSquared)) {
        Log::Error("Gravity must be a finite vector; kept the old one");
        return;
    }
    impl_->sync.SetGravity(ToBullet(metresPerSecondSquared));
}

long long PhysicsWorld::stepCount() const {
    return impl_->steps;
}

btDiscreteDynamicsWorld* PhysicsWorld::world() {
    impl_->sync.SyncStructure();
    return &impl_->sync.world();
}

void PhysicsWorld::Prepare() {
    impl_->sync.SyncStructure();
}

void PhysicsWorld::Register(Collider& collider) {
    if (!collider.record_) {
        impl_->sync.Add(collider);
    }
}

void PhysicsWorld::Unregister(Collider& collider) {
    Leave(collider, true);
}

void PhysicsWorld::Forget(Collider& collider) {
    Leave(collider, false);
}

void PhysicsWorld::Edited(Collider& collider) {
    if (collider.record_) {
        impl_->sync.Edited(*collider.record_);
    }
}

void PhysicsWorld::Register(Rigidbody& rigidbody) {
    if (!rigidbody.record_) {
        impl_->sync.Add(rigidbody);
    }
}

void PhysicsWorld::Unregister(Rigidbody& rigidbody) {
    Leave(rigidbody, true);
}

void PhysicsWorld::Forget(Rigidbody& rigidbody) {
    Leave(rigidbody, false);
}

// The pairs end first, the records go next, and only then do hooks hear of it: a hook may
// destroy anything.
void PhysicsWorld::Leave(Collider& collider, bool notify) {
    if (!collider.record_) {
        return;
    }
    // The id is copied to a local because Depart is given a pointer to it, while the callback
    // removes the record it came from.
    const uint64_t id = collider.record_->id;
    impl_->contacts.Depart({&id, 1}, notify, [&] { impl_->sync.Remove(collider); });
}

void PhysicsWorld::Leave(Rigidbody& rigidbody, bool notify) {
    if (!rigidbody.record_) {
        return;
    }
    Impl& w = *impl_;
    // Gathered before Depart, since the removal inside it drops the body's record that ties these
    // colliders together.
    PhysicsSync::CollidersOf(rigidbody, w.leavingIds);
    w.contacts.Depart(w.leavingIds, notify, [&] { w.sync.Remove(rigidbody); });
}

}  // namespace lockhaul
