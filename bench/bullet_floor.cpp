/*
 * Builds a second Bullet world out of a source world and steps it on its own, as a baseline for
 * the cost of the physics. The constructor copies the objects one by one, links riding triggers to
 * the copies of their bodies and then rebuilds the vehicle with its own wheel raycaster.
 * `sources_` and `objects_` run in parallel: one index names a source object and its copy,
 * `dynamics_` holds such indices, and `movers_` points at both sides. For each step Follow records
 * poses, Step applies them and simulates, and Sync pulls the copies back to the source. Shapes are
 * shared with the source world, not copied.
 */
#include "bullet_floor.hpp"

#include <unordered_map>

#include <LinearMath/btAabbUtil2.h>

namespace lockhaul {
namespace {

constexpr btScalar kStepSeconds = 0.02f;

// Turns Bullet's stored inverse masses and inertias back into plain ones. Zero stays zero, which
// Bullet reads as immovable on that axis: 0.0005 gives 2000, and 0 gives 0 instead of a division
// by zero.
btScalar Inverse(btScalar value) {
    return value != 0 ? 1 / value : 0;
}

// The wheel rays of the copy, through the world's ray test: Bullet's stock caster reports only
// rigid bodies, and our ground pieces are plain collision objects, so this one takes any solid
// object except the chassis and what rides on it (one owner tag). Boxes are hit with Bullet's
// closed-form ray-box test, as its iterative convex cast loses a ground box kilometres wide
// every few rays (the truck then drops on its bump stops).
class FloorRaycaster : public btVehicleRaycaster {
public:
    // Both are kept by reference and must outlive the caster. The chassis is the copy in this
    // world, not the source's body, or the rays would hit the vehicle itself.
    FloorRaycaster(btCollisionWorld& world, const btCollisionObject& chassis)
        : world_(world), chassis_(chassis) {}

    // Returns the object hit, or null with `result` left untouched. The fraction runs from 0 at
    // `from` to 1 at `to`. Bullet's vehicle uses the pointer just as a hit flag, so an object that
    // is not a rigid body can be returned.
    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        Nearest nearest(from, to, chassis_);
        world_.rayTest(from, to, nearest);
        if (!nearest.hasHit()) {
            return nullptr;
        }
        result.m_hitPointInWorld = nearest.m_hitPointWorld;
        result.m_hitNormalInWorld = nearest.m_hitNormalWorld.normalized();
        result.m_distFraction = nearest.m_closestHitFraction;
        return const_cast<btCollisionObject*>(nearest.m_collisionObject);
    }

private:
    struct Nearest : btCollisionWorld::ClosestRayResultCallback {
        Nearest(const btVector3& from, const btVector3& to, const btCollisionObject& chassis)
            : ClosestRayResultCallback(from, to), chassis_(chassis) {}

        // Serves as filter and, for boxes, as the hit test itself. The filters come first, so that
        // a box which the ray should ignore never reaches CastBox.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object == &chassis_ || !object->hasContactResponse()) {
                return false;
            }
            // Zero means untagged. Without the test for it, an untagged chassis would count every
            // untagged ground piece as its own and its wheels would find no floor.
            const int owner = chassis_.getUserIndex2();
            if ((owner != 0 && object->getUserIndex2() == owner) ||
                !ClosestRayResultCallback::needsCollision(proxy)) {
                return false;
            }
            // Looks at the object's outer shape alone, so a compound with box children still takes
            // the world's usual ray test.
            if (object->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) {
                return true;
            }
            // The world's ray test calls this hook only; the hit goes in from here.
            const_cast<Nearest*>(this)->CastBox(*object);
            // A refusal keeps the world from casting the same box again. The hit is already
            // recorded, and it shortens the ray for the objects that follow.
            return false;
        }

        // Moves the ray into the box's own frame, where the box is axis-aligned around the origin
        // and the slab test is exact for a box of any size or rotation.
        void CastBox(const btCollisionObject& object) {
            const auto& box = static_cast<const btBoxShape&>(*object.getCollisionShape());
            const btTransform& placement = object.getWorldTransform();
            const btVector3 from = placement.invXform(m_rayFromWorld);
            const btVector3 to = placement.invXform(m_rayToWorld);
            const btVector3 half = box.getHalfExtentsWithMargin();
            // A ray starting inside the box does not hit it, as with Bullet's casts.
            if (btOutcode(from, half) == 0) {
                return;
            }
            // Starts from the nearest hit so far, which makes the box test refuse anything
            // farther. With a hit at 0.4 of the ray, a box entered at 0.6 is rejected, while one
            // entered at 0.3 replaces it.
            btScalar fraction = m_closestHitFraction;
            btVector3 normal(0, 0, 0);
            if (btRayAabb(from, to, -half, half, fraction, normal)) {
                // Bullet's box test gives the face's normal pointing into the box.
                btCollisionWorld::LocalRayResult hit(&object, nullptr,
                                                     placement.getBasis() * -normal, fraction);
                // The flag says that the normal is already in world space, as the basis has
                // rotated it. The call also lowers `m_closestHitFraction` and works out the world
                // hit point.
                addSingleResult(hit, true);
            }
        }

        const btCollisionObject& chassis_;
    };

    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
};

// Copies the state that rigid bodies and plain objects have in common. Add calls it before the
// object enters the world, so that the static and kinematic flags are in place by then; shape,
// placement and activation are left to Add.
void CopyCommon(const btCollisionObject& source, btCollisionObject& copy) {
    copy.setCollisionFlags(source.getCollisionFlags());
    copy.setInterpolationWorldTransform(source.getInterpolationWorldTransform());
    copy.setInterpolationLinearVelocity(source.getInterpolationLinearVelocity());
    copy.setInterpolationAngularVelocity(source.getInterpolationAngularVelocity());
    copy.setFriction(source.getFriction());
    copy.setRollingFriction(source.getRollingFriction());
    copy.setSpinningFriction(source.getSpinningFriction());
    copy.setRestitution(source.getRestitution());
    copy.setContactProcessingThreshold(source.getContactProcessingThreshold());
    copy.setCcdMotionThreshold(source.getCcdMotionThreshold());
    copy.setCcdSweptSphereRadius(source.getCcdSweptSphereRadius());
    // The physics world's contact-added hook (one per process) combines the touching child's
    // material of a compound body from the record these point at: the copy gets the same.
    copy.setUserPointer(source.getUserPointer());
    copy.setUserIndex(source.getUserIndex());
    // The owner tag, which the wheel rays compare with the chassis and the constructor uses to
    // match triggers to bodies.
    copy.setUserIndex2(source.getUserIndex2());
}

}  // namespace

// Bullet runs actions after it has moved the bodies, so the wheel rays start from the chassis's
// new placement and the suspension's impulses move it in the next step.
void BulletFloor::Action::updateAction(btCollisionWorld* world, btScalar step) {
    if (vehicle_.getRigidBody()->isActive()) {
        vehicle_.updateAction(world, step);
    }
}

BulletFloor::BulletFloor(btDiscreteDynamicsWorld& source, const btRaycastVehicle* vehicle) {
    world_.setGravity(source.getGravity());
    // Bullet then refreshes the bounds of active objects only, which is why Step and Sync update
    // the bounds of objects they place by hand.
    world_.setForceUpdateAllAabbs(false);
    // Has to be set before any object is added, as adding objects already forms pairs and the
    // filter decides on them.
    world_.getPairCache()->setOverlapFilterCallback(
        source.getPairCache()->getOverlapFilterCallback());
    world_.getSolverInfo() = source.getSolverInfo();
    // The same broadphase tuning, so that the floor's pair searches are the game's.
    if (const auto* tree = dynamic_cast<const btDbvtBroadphase*>(source.getBroadphase())) {
        broadphase_.setVelocityPrediction(tree->getVelocityPrediction());
    }
    const btCollisionObjectArray& objects = source.getCollisionObjectArray();
    // Keeps the source's order, on which Matches relies when it compares the two lists index by
    // index.
    for (int i = 0; i < objects.size(); ++i) {
        Add(*objects[i]);
    }
    // Triggers riding on a dynamic body follow that body's copy.
    std::unordered_map<int, int> dynamicOfOwner;
    // Runs after all objects are added, since a trigger may come before its body in the list. If
    // two dynamic bodies share a tag, the later one wins.
    for (int index : dynamics_) {
        if (const int owner = sources_[index]->getUserIndex2(); owner != 0) {
            dynamicOfOwner[owner] = index;
        }
    }
    for (Mover& mover : movers_) {
        const int owner = mover.source->getUserIndex2();
        if (const auto found = dynamicOfOwner.find(owner);
            !mover.body && owner != 0 && found != dynamicOfOwner.end()) {
            // Follow measures the offset against the source body and Step applies it to the copy.
            // The pose still holds the world placement from Add, so a Follow must come before the
            // first Step.
            mover.sourceRider = sources_[found->second];
            mover.rider = btRigidBody::upcast(objects_[found->second].get());
        }
    }
    sourceVehicle_ = vehicle;
    if (vehicle) {
        AddVehicle(*vehicle);
    }
}

// The members declared after the world, the objects among them, are destroyed before it. They are
// taken out here so that the world's own destructor does not walk over freed objects.
BulletFloor::~BulletFloor() {
    if (action_) {
        world_.removeAction(action_.get());
    }
    for (auto& object : objects_) {
        world_.removeCollisionObject(object.get());
    }
}

// Compares the entries of `sources_` by address alone and reads the other values from the copies,
// so a source object deleted meanwhile is not touched. Masses, filters and friction are not
// compared.
bool BulletFloor::Matches(const btDiscreteDynamicsWorld& source,
                          const btRaycastVehicle* vehicle) const {
    const btCollisionObjectArray& objects = source.getCollisionObjectArray();
    if (vehicle != sourceVehicle_ || objects.size() != static_cast<int>(sources_.size())) {
        return false;
    }
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& object = *objects[i];
        const btCollisionObject& copy = *objects_[i];
        if (&object != sources_[i] || object.getCollisionShape() != copy.getCollisionShape() ||
            object.getUserPointer() != copy.getUserPointer() ||
            object.getCollisionFlags() != copy.getCollisionFlags()) {
            return false;
        }
    }
    // If `vehicle_` exists, the first test has shown that `vehicle` is the non-null one given to
    // the constructor.
    return !vehicle_ || vehicle->getNumWheels() == vehicle_->getNumWheels();
}

// Appends one entry to `objects_` and one to `sources_`, which must stay equally long. An object
// without a broadphase handle gets Bullet's default group and collides with all groups.
void BulletFloor::Add(const btCollisionObject& source) {
    const btBroadphaseProxy* proxy = source.getBroadphaseHandle();
    const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
    const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
    const int index = static_cast<int>(objects_.size());
    btCollisionObject* added = nullptr;
    if (const btRigidBody* body = btRigidBody::upcast(&source)) {
        const btVector3 inverse = body->getInvInertiaDiagLocal();
        const btVector3 inertia(Inverse(inverse.x()), Inverse(inverse.y()), Inverse(inverse.z()));
        // There is no motion state, so the body starts at the placement set below and Step can
        // move kinematic copies by their world transform directly.
        btRigidBody::btRigidBodyConstructionInfo info(
            Inverse(body->getInvMass()), nullptr,
            const_cast<btCollisionShape*>(body->getCollisionShape()), inertia);
        info.m_startWorldTransform = body->getWorldTransform();
        info.m_linearDamping = body->getLinearDamping();
        info.m_angularDamping = body->getAngularDamping();
        info.m_linearSleepingThreshold = body->getLinearSleepingThreshold();
        info.m_angularSleepingThreshold = body->getAngularSleepingThreshold();
        auto copy = std::make_unique<btRigidBody>(info);
        CopyCommon(source, *copy);
        copy->setFlags(body->getFlags());
        copy->setLinearFactor(body->getLinearFactor());
        copy->setAngularFactor(body->getAngularFactor());
        copy->setLinearVelocity(body->getLinearVelocity());
        copy->setAngularVelocity(body->getAngularVelocity());
        world_.addRigidBody(copy.get(), group, mask);
        // Adding puts the world's gravity on the body and static or kinematic ones to sleep.
        copy->setGravity(body->getGravity());
        added = copy.get();
        objects_.push_back(std::move(copy));
        if (!source.isStaticOrKinematicObject()) {
            dynamics_.push_back(index);
        }
    } else {
        auto copy = std::make_unique<btCollisionObject>();
        copy->setCollisionShape(const_cast<btCollisionShape*>(source.getCollisionShape()));
        copy->setWorldTransform(source.getWorldTransform());
        CopyCommon(source, *copy);
        world_.addCollisionObject(copy.get(), group, mask);
        added = copy.get();
        objects_.push_back(std::move(copy));
    }
    // Comes after the add, which may have changed the activation state.
    added->forceActivationState(source.getActivationState());
    added->setDeactivationTime(source.getDeactivationTime());
    sources_.push_back(&source);
    if (source.isKinematicObject()) {
        Mover mover;
        mover.source = &source;
        // The raw pointer stays valid as `objects_` grows, because the vector moves its unique
        // pointers and not the objects.
        mover.copy = added;
        mover.body = btRigidBody::upcast(&source) != nullptr;
        mover.pose = source.getWorldTransform();
        movers_.push_back(mover);
    }
}

// Finds the chassis copy through the shared index. If the source's chassis is not among the copied
// objects, `vehicle_` stays null and the other methods act as if there were no vehicle.
void BulletFloor::AddVehicle(const btRaycastVehicle& source) {
    const btRigidBody* chassis = nullptr;
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i] == source.getRigidBody()) {
            chassis = btRigidBody::upcast(objects_[i].get());
        }
    }
    if (!chassis) {
        return;
    }
    auto* body = const_cast<btRigidBody*>(chassis);
    raycaster_ = std::make_unique<FloorRaycaster>(world_, *body);
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, body, raycaster_.get());
    vehicle_->setCoordinateSystem(source.getRightAxis(), source.getUpAxis(),
                                  source.getForwardAxis());
    for (int i = 0; i < source.getNumWheels(); ++i) {
        const btWheelInfo& from = source.getWheelInfo(i);
        btWheelInfo& wheel = vehicle_->addWheel(
            from.m_chassisConnectionPointCS, from.m_wheelDirectionCS, from.m_wheelAxleCS,
            from.m_suspensionRestLength1, from.m_wheelsRadius, tuning, from.m_bIsFrontWheel);
        // addWheel filled these from the default tuning; the source wheel's own values replace
        // them.
        wheel.m_suspensionStiffness = from.m_suspensionStiffness;
        wheel.m_wheelsDampingCompression = from.m_wheelsDampingCompression;
        wheel.m_wheelsDampingRelaxation = from.m_wheelsDampingRelaxation;
        wheel.m_maxSuspensionTravelCm = from.m_maxSuspensionTravelCm;
        wheel.m_maxSuspensionForce = from.m_maxSuspensionForce;
        wheel.m_frictionSlip = from.m_frictionSlip;
        wheel.m_rollInfluence = from.m_rollInfluence;
        wheel.m_rotation = from.m_rotation;
        wheel.m_raycastInfo = from.m_raycastInfo;
        wheel.m_raycastInfo.m_groundObject = nullptr;
    }
    action_ = std::make_unique<Action>(*vehicle_);
    world_.addAction(action_.get());
    // Makes the riders' poses relative to their bodies, so that the first Step can use them.
    Follow();
}

// For a rider the pose is the trigger's placement seen from its body. With the body at x = 10 and
// the trigger at x = 12, unrotated, it is 2; if the copy stands at 10.1, Step puts its trigger at
// 12.1.
void BulletFloor::Follow() {
    for (Mover& mover : movers_) {
        mover.pose = mover.sourceRider ? mover.sourceRider->getWorldTransform().inverseTimes(
                                             mover.source->getWorldTransform())
                                       : mover.source->getWorldTransform();
    }
}

void BulletFloor::Step() {
    for (const Mover& mover : movers_) {
        const btTransform pose =
            mover.rider ? mover.rider->getWorldTransform() * mover.pose : mover.pose;
        mover.copy->setWorldTransform(pose);
        // A kinematic rigid body keeps its old interpolation transform, because Bullet derives its
        // velocity from the difference: 0.3 m moved in 0.02 s becomes 15 m/s. Setting it here
        // would make moving cars push like standing ones.
        if (!mover.body) {
            mover.copy->setInterpolationWorldTransform(pose);
            world_.updateSingleAabb(mover.copy);
        }
    }
    if (vehicle_) {
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
            // The controls are read from the source vehicle now and not in Follow, so it must
            // still exist and have at least as many wheels as the copy.
            const btWheelInfo& from = sourceVehicle_->getWheelInfo(i);
            vehicle_->applyEngineForce(from.m_engineForce, i);
            vehicle_->setBrake(from.m_brake, i);
            vehicle_->setSteeringValue(from.m_steering, i);
        }
    }
    // With zero substeps Bullet takes the interval as one step of that length, with no time
    // accumulator, so each call does the same amount of stepping.
    world_.stepSimulation(kStepSeconds, 0);
}

void BulletFloor::Sync() {
    // A static piece the game moved (a barrier) goes where it went.
    for (size_t i = 0; i < sources_.size(); ++i) {
        const btCollisionObject& source = *sources_[i];
        btCollisionObject& copy = *objects_[i];
        // Kinematic objects can carry the static flag too and are left to Step. The exact
        // comparison spares pieces that have not moved a bounds update.
        if (source.isStaticObject() && !source.isKinematicObject() &&
            !(source.getWorldTransform() == copy.getWorldTransform())) {
            copy.setWorldTransform(source.getWorldTransform());
            copy.setInterpolationWorldTransform(source.getWorldTransform());
            world_.updateSingleAabb(&copy);
        }
    }
    for (int index : dynamics_) {
        const btRigidBody& source = *btRigidBody::upcast(sources_[index]);
        btRigidBody& copy = *btRigidBody::upcast(objects_[index].get());
        copy.setWorldTransform(source.getWorldTransform());
        copy.setInterpolationWorldTransform(source.getInterpolationWorldTransform());
        copy.setLinearVelocity(source.getLinearVelocity());
        copy.setAngularVelocity(source.getAngularVelocity());
        copy.setInterpolationLinearVelocity(source.getInterpolationLinearVelocity());
        copy.setInterpolationAngularVelocity(source.getInterpolationAngularVelocity());
        // The forced form also replaces the states that disable sleeping or simulation, which
        // setActivationState would leave as they are.
        copy.forceActivationState(source.getActivationState());
        copy.setDeactivationTime(source.getDeactivationTime());
        world_.updateSingleAabb(&copy);
    }
}

// Worth reading between Step and Sync, as Sync puts a dynamic chassis back on its source and the
// distance returns to 0.
btScalar BulletFloor::vehicleDrift() const {
    if (!vehicle_) {
        return 0;
    }
    return vehicle_->getRigidBody()->getWorldTransform().getOrigin().distance(
        sourceVehicle_->getRigidBody()->getWorldTransform().getOrigin());
}

int BulletFloor::riders() const {
    int count = 0;
    for (const Mover& mover : movers_) {
        count += mover.rider ? 1 : 0;
    }
    return count;
}

// While the chassis sleeps no rays are cast, so the count stays at that of the last step it was
// awake.
int BulletFloor::wheelsOnGround() const {
    int count = 0;
    for (int i = 0; vehicle_ && i < vehicle_->getNumWheels(); ++i) {
        count += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    }
    return count;
}

}  // namespace lockhaul
