/*
 * Turns the calls game code makes on a Rigidbody into calls on its Bullet body. Nearly all of them
 * go through LiveBody, which first has pending bodies built, so a call made right after enabling
 * already reaches a real body. While there is none, velocities and sleep are kept in pending
 * fields and the getters answer from those or from the transform. Pushes and velocity changes skip
 * kinematic bodies and wake dynamic ones, while MovePosition and MoveRotation only store a target
 * for the physics step.
 */
#include "platform/physics/rigidbody.hpp"

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/body_record.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/physics_world.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(Rigidbody, field("mass", &Rigidbody::mass),
                   field("isKinematic", &Rigidbody::isKinematic),
                   field("useGravity", &Rigidbody::useGravity), field("drag", &Rigidbody::drag),
                   field("angularDrag", &Rigidbody::angularDrag),
                   field("centerOfMass", &Rigidbody::centerOfMass),
                   field("freezeRotation", &Rigidbody::freezeRotation),
                   operation("Sleep", &Rigidbody::Sleep), operation("WakeUp", &Rigidbody::WakeUp));

namespace {

// Refuses a vector that is not a number, naming the call, so one bad value cannot poison the body.
bool Checked(const Vec3& v, const Rigidbody& rb, const char* call) {
    if (Finite(v)) {
        return true;
    }
    Log::Error(std::string("Rigidbody.") + call + " on '" + rb.gameObject().name() +
               "': the value is not a number; ignored");
    return false;
}

// Inertia in world axes times a vector (an angular acceleration gives the torque for it).
btVector3 WorldInertiaTimes(const btRigidBody& body, const btVector3& v) {
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    // A vector on the left multiplies by the transpose, which for a rotation is its inverse.
    const btVector3 local = v * basis;  // into body axes
    return basis * (body.getLocalInertia() * local);
}

}  // namespace

Rigidbody::~Rigidbody() {
    // Forget ends the contacts without telling hooks, which must not be handed a component that is
    // being destroyed.
    if (world_) {
        world_->Forget(*this);
    }
}

void Rigidbody::OnEnable() {
    Engine::Current().Subsystem<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) {
        world_->Unregister(*this);
    }
}

// Even the const getters can add bodies to the world through Prepare. record_ is read only after
// that call, because the call may be what creates the body.
btRigidBody* Rigidbody::LiveBody() const {
    if (!world_) {
        return nullptr;
    }
    world_->Prepare();
    return record_ && record_->body ? record_->body.get() : nullptr;
}

btRigidBody* Rigidbody::bulletBody() {
    return LiveBody();
}

// Bullet takes a mass of 0 to mean an immovable body, so 0, negatives, NaN and infinity all count
// as 1 kg here.
float Rigidbody::SafeMass() const {
    return std::isfinite(mass) && mass > 0 ? mass : 1.0f;
}

Vec3 Rigidbody::velocity() const {
    const btRigidBody* body = LiveBody();
    return body ? FromBullet(body->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& metresPerSecond) {
    if (!Checked(metresPerSecond, *this, "SetVelocity")) {
        return;
    }
    if (btRigidBody* body = LiveBody()) {
        // On a kinematic body the value is dropped without an error, since its speed comes from
        // how its transform moves.
        if (!isKinematic) {
            body->setLinearVelocity(ToBullet(metresPerSecond));
            // Bullet does not move a sleeping body, so without this the new velocity would have no
            // effect until something else woke it.
            body->activate(true);
        }
    } else {
        pendingVelocity_ = metresPerSecond;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* body = LiveBody();
    return body ? FromBullet(body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& radiansPerSecond) {
    if (!Checked(radiansPerSecond, *this, "SetAngularVelocity")) {
        return;
    }
    if (btRigidBody* body = LiveBody()) {
        if (!isKinematic) {
            body->setAngularVelocity(ToBullet(radiansPerSecond));
            body->activate(true);
        }
    } else {
        pendingAngularVelocity_ = radiansPerSecond;
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    btRigidBody* body = LiveBody();
    if (!Checked(force, *this, "AddForce") || !body || isKinematic) {
        return;
    }
    const btVector3 f = ToBullet(force);
    switch (mode) {
        // Bullet sums forces and applies them over the next step, while an impulse changes the
        // velocity at once. On a 1200 kg body, 600 as Force over a 0.02 s step adds 0.01 m/s; 600
        // as Impulse adds 0.5 m/s.
        case ForceMode::Force:
            body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again, so the product cancels out: 2 m/s^2 on 1200 kg is
            // applied as 2400 N.
            body->applyCentralForce(f * SafeMass());
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + f);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    // Uses the Bullet body's rotation when there is one, not the transform's. A bad value stays
    // bad through the rotation, so the check in AddForce still catches it.
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    btRigidBody* body = LiveBody();
    if (!Checked(force, *this, "AddForceAtPosition") ||
        !Checked(worldPoint, *this, "AddForceAtPosition") || !body || isKinematic) {
        return;
    }
    // Bullet wants the arm from the centre of mass, in world axes. With the centre at (10, 1, 0)
    // and the point at (10, 3, 0) the arm is (0, 2, 0), and a force of (5, 0, 0) gives a torque of
    // (0, 0, -10).
    const btVector3 arm = ToBullet(worldPoint) - body->getCenterOfMassPosition();
    const btVector3 f = ToBullet(force);
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(f, arm);
            break;
        case ForceMode::Acceleration:
            body->applyForce(f * SafeMass(), arm);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(f, arm);
            break;
        case ForceMode::VelocityChange:
            // Scaled by mass so that the centre of mass gains exactly the given velocity; the spin
            // gained still depends on the arm and the inertia.
            body->applyImpulse(f * SafeMass(), arm);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody* body = LiveBody();
    if (!Checked(torque, *this, "AddTorque") || !body || isKinematic) {
        return;
    }
    const btVector3 t = ToBullet(torque);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            body->applyTorque(WorldInertiaTimes(*body, t));
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // setAngularVelocity does not apply the angular factor as the torque calls do, so it
            // is multiplied in here. An axis with factor 0 gains no spin.
            body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
            break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

void Rigidbody::MovePosition(const Vec3& worldPosition) {
    if (Checked(worldPosition, *this, "MovePosition")) {
        // A second call before the step replaces the first target.
        movePosition_ = worldPosition;
    }
}

void Rigidbody::MoveRotation(const Quat& worldRotation) {
    // A quaternion of nearly zero length has no direction to normalize. Any other finite length is
    // accepted: x, y, z, w of (0, 0, 0, 2) is stored as (0, 0, 0, 1).
    const Vec4 q(worldRotation.x, worldRotation.y, worldRotation.z, worldRotation.w);
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w) ||
        glm::length(q) < 1e-6f) {
        Log::Error("Rigidbody.MoveRotation on '" + gameObject().name() +
                   "': not a rotation; ignored");
        return;
    }
    moveRotation_ = glm::normalize(worldRotation);
}

Vec3 Rigidbody::position() const {
    const btRigidBody* body = LiveBody();
    if (!body) {
        return transform().position();
    }
    const BodyPose pose = FromBullet(body->getWorldTransform());
    // Bullet places a body by its centre of mass, so the object's origin lies at minus that offset
    // in body axes. With a centre of (0, -0.5, 0) and an unturned body at (0, 2, 0), the origin is
    // at (0, 2.5, 0). The record's value is used because the public field may have been changed
    // since the body was given its own.
    return pose * -record_->params.centerOfMass;
}

Quat Rigidbody::rotation() const {
    const btRigidBody* body = LiveBody();
    return body ? FromBullet(body->getWorldTransform()).rotation : transform().rotation();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    const btRigidBody* body = LiveBody();
    if (body) {
        return FromBullet(body->getCenterOfMassPosition());
    }
    return transform().position() + transform().rotation() * centerOfMass;
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    const btRigidBody* body = LiveBody();
    if (!body) {
        return pendingVelocity_;
    }
    return FromBullet(
        body->getVelocityInLocalPoint(ToBullet(worldPoint) - body->getCenterOfMassPosition()));
}

void Rigidbody::Sleep() {
    btRigidBody* body = LiveBody();
    if (!body) {
        pendingSleep_ = true;
        return;
    }
    if (isKinematic) {
        return;
    }
    // Cleared first, or the body would carry on at its old speed when it wakes.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // Cleared even without a body, so WakeUp cancels an earlier Sleep that was still waiting for
    // one.
    pendingSleep_ = false;
    if (btRigidBody* body = LiveBody()) {
        body->activate(true);
    }
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = LiveBody();
    // A body that Bullet has only marked as ready to sleep still counts as awake.
    return body ? body->getActivationState() == ISLAND_SLEEPING : pendingSleep_;
}

}  // namespace lockhaul
