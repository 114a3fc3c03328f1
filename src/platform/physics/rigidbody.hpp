#pragma once

#include <optional>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

class btRigidBody;

namespace lockhaul {

class PhysicsWorld;
struct BodyRecord;

/// How AddForce and AddTorque take their value.
enum class ForceMode {
    Force,           // newtons (N*m for torque), spread over the next physics step
    Acceleration,    // m/s^2, whatever the mass
    Impulse,         // N*s, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

/// Makes its object a simulated body, using every collider on the object and below it (down to
/// any nested Rigidbody) as one compound shape. A kinematic body is moved by its transform or
/// MovePosition/MoveRotation and pushes dynamic ones; a dynamic one is moved by the simulation
/// and its transform follows after each physics step.
class Rigidbody : public Component {
public:
    /// Kilograms; a value that is not positive is an error and 1 is used.
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    /// Linear velocity decay rate, 1/s (0 = none).
    float drag = 0;
    /// Angular velocity decay rate, 1/s.
    float angularDrag = 0.05f;
    /// Centre of mass, metres from the object's origin along its own axes.
    Vec3 centerOfMass{0, 0, 0};
    /// Keeps the body from turning.
    bool freezeRotation = false;

    ~Rigidbody() override;

    /// World linear velocity of the centre of mass, m/s.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& metresPerSecond);
    /// World angular velocity, radians/s.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& radiansPerSecond);

    /// Pushes at the centre of mass with a world vector. Ignored on a kinematic body.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// As AddForce with a vector along the object's own axes.
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Pushes at a world point, which also turns the body.
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    /// Turns with a world torque vector (N*m for Force). Ignored on a kinematic body.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Moves a kinematic body to a world position during the next physics step, pushing what is
    /// in the way; a dynamic body is placed there at the next step, keeping its velocity.
    void MovePosition(const Vec3& worldPosition);
    void MoveRotation(const Quat& worldRotation);

    /// The body's world placement of the object's origin (the transform's, until simulated).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;
    /// World velocity of the body at a world point, m/s.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    /// Puts the body to sleep until something touches it or WakeUp.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    /// The Bullet body, for platform code only (vehicle package); null while the Rigidbody is
    /// disabled or its object hidden. The same pointer stays valid while it is enabled.
    btRigidBody* bulletBody();

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    friend class PhysicsSync;
    // The Bullet body after building anything pending, or null while not registered.
    btRigidBody* LiveBody() const;
    float SafeMass() const;

    PhysicsWorld* world_ = nullptr;
    BodyRecord* record_ = nullptr;
    // What game code set while no Bullet body exists yet; applied when it is made.
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
    Vec3 pendingForce_{0, 0, 0};
    Vec3 pendingTorque_{0, 0, 0};
    bool pendingSleep_ = false;
    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
};

}  // namespace lockhaul
