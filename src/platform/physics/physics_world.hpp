#pragma once

#include <memory>
#include <vector>

#include "platform/engine/engine_subsystem.hpp"
#include "platform/engine/math.hpp"
#include "platform/physics/query_filter.hpp"
#include "platform/physics/raycast_hit.hpp"

class btDiscreteDynamicsWorld;

namespace lockhaul {

class Collider;
class Rigidbody;
struct ColliderRecord;
struct BodyRecord;

/// The Bullet world of one engine: Rigidbody and Collider components register here while they
/// are enabled on active objects; each fixed step pushes moved transforms to Bullet, steps once,
/// writes the dynamic bodies back to their transforms and sends the contact events.
///
/// Contact events, after every step, per pair of touching colliders (at least one of them on a
/// Rigidbody): OnTriggerEnter/Stay/Exit when either is a trigger, else OnCollisionEnter/Stay/Exit
/// (which need a dynamic body). Enter comes on the step the pair first touches, Stay on every
/// later step it still does, Exit on the step it no longer does. Every enabled component of the
/// collider's object and of its Rigidbody's object hears them, with the OTHER side's collider
/// (disabled components hear nothing, as with every other hook). Resting bodies keep hearing
/// Stay, asleep or not.
///
/// A collider that leaves (its object hidden or destroyed, the component disabled) ends its pairs
/// at once: the other side hears Exit during that call, while the leaving collider still exists.
/// The leaving side hears nothing then; any of its objects that is still active (a Rigidbody's
/// object whose child collider left) hears its Exit at the next step. Shown again inside, it
/// gets a new Enter.
///
/// A kinematic body follows its transform (or MovePosition) and pushes with the speed of that
/// move; after a jump placed by hand, Engine::Teleported puts bodies there at rest instead.
///
/// The work is done by three parts it owns: PhysicsSync keeps Bullet in step with the
/// components, ContactDispatcher calls the contact hooks, PhysicsQueries answers rays and
/// overlaps.
class PhysicsWorld : public EngineSubsystem {
public:
    /// The pull of gravity, straight down, m/s² (game code that plans by it reads it here).
    static constexpr float kGravity = 9.81f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The current engine's physics world.
    static PhysicsWorld& Current();

    void FixedStep(float stepSeconds) override;
    void OnTeleported(GameObject& object) override;
    void OnObjectDestroyed(GameObject& object) override;

    /// The nearest collider hit by a ray from `origin` along `direction` (any length, not zero)
    /// within `maxDistance` metres. False for no hit, a zero or not-a-number direction, or a
    /// distance that is not positive; an infinite distance is capped at 100 km. The world is as
    /// of the last step, plus bodies added since. Triggers are skipped unless the filter says.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter = {});
    /// Colliders overlapping a ball of `radius` metres at `center`, each once, in registration
    /// order. Empty for a radius that is not positive or not a number.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                         const QueryFilter& filter = {});

    /// World gravity, m/s^2 (default 0, -9.81, 0).
    Vec3 gravity() const;
    void SetGravity(const Vec3& metresPerSecondSquared);
    /// Physics steps run so far.
    long long stepCount() const;

    /// The Bullet world, for platform/vehicle only. Bodies added since the last step are built
    /// first.
    btDiscreteDynamicsWorld* world();

    // ---- used by Collider and Rigidbody ----------------------------------------------------
    void Register(Collider& collider);
    /// Removes a collider that stops taking part, ending its contacts (see above).
    void Unregister(Collider& collider);
    /// Removes a collider that is being freed without hooks (the engine shutting down).
    void Forget(Collider& collider);
    /// A registered collider's values were set: the next step looks at them.
    void Edited(Collider& collider);
    void Register(Rigidbody& rigidbody);
    void Unregister(Rigidbody& rigidbody);
    void Forget(Rigidbody& rigidbody);
    /// Builds bodies and shapes registered since the last step.
    void Prepare();

private:
    // Ends the pairs of a collider or body that stops taking part, telling the hooks when
    // `notify`, and forgets its records.
    void Leave(Collider& collider, bool notify);
    void Leave(Rigidbody& rigidbody, bool notify);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lockhaul
