#pragma once

#include <memory>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

namespace lockhaul {

/// The least a game on bare Bullet would step for the same scene: a world of the same kind as
/// the physics world's holding a copy of each of its collision objects in the same order (same
/// shapes, placements, velocities, flags, filters, masses, activation and per-child materials)
/// and sharing its pair rules; the player's vehicle as Bullet's own btRaycastVehicle with the
/// game's wheels and tuning, run only while its body is awake like the game's; the kinematic
/// bodies (traffic cars, walkers) put where the game moved them this step; the triggers riding
/// on a body carried along with that body's copy.
///
/// Follow reads all that from the playing level after its step, untimed; Step applies it and
/// steps, which is what is timed; Sync puts the dynamic bodies back on the level's states so
/// that the copy does not drift away from the scene the game sees. The source's shapes, filter
/// and object records (the per-child material hook reads them) must outlive the copy: Matches
/// tells whether the copy still holds the level's objects.
class BulletFloor {
public:
    BulletFloor(btDiscreteDynamicsWorld& source, const btRaycastVehicle* vehicle);
    ~BulletFloor();
    BulletFloor(const BulletFloor&) = delete;
    BulletFloor& operator=(const BulletFloor&) = delete;

    /// Whether the source still holds the very objects copied (and the same vehicle).
    bool Matches(const btDiscreteDynamicsWorld& source, const btRaycastVehicle* vehicle) const;
    /// Reads this step's kinematic poses, riding offsets and the vehicle's pedals and steering.
    void Follow();
    /// Moves the kinematic bodies and riding triggers, drives the vehicle, steps once.
    void Step();
    /// Puts each dynamic body back on its source's placement, velocities and activation, and
    /// each static piece on its source's placement.
    void Sync();

    btDiscreteDynamicsWorld& world() { return world_; }
    /// Wheels of the vehicle copy touching the ground after the last step (0 without a vehicle).
    int wheelsOnGround() const;
    /// Kinematic objects moved each step, and of them the triggers riding on a dynamic body.
    int movers() const { return static_cast<int>(movers_.size()); }
    int riders() const;
    /// Metres between the vehicle copy's chassis and the level's (0 without a vehicle).
    btScalar vehicleDrift() const;

private:
    // Bullet's vehicle on the copy's chassis, run like the game's: not while the body sleeps.
    class Action : public btActionInterface {
    public:
        explicit Action(btRaycastVehicle& vehicle) : vehicle_(vehicle) {}
        void updateAction(btCollisionWorld* world, btScalar step) override;
        void debugDraw(btIDebugDraw*) override {}

    private:
        btRaycastVehicle& vehicle_;
    };

    // A kinematic object of the source and its copy; a trigger riding on a dynamic body keeps
    // its placement relative to that body (`rider` is the body's copy).
    struct Mover {
        const btCollisionObject* source = nullptr;
        btCollisionObject* copy = nullptr;
        const btCollisionObject* sourceRider = nullptr;
        const btRigidBody* rider = nullptr;
        bool body = false;  // a kinematic rigid body (Bullet refreshes its bounds itself)
        btTransform pose;   // world placement, or relative to `rider`
    };

    void Add(const btCollisionObject& source);
    void AddVehicle(const btRaycastVehicle& source);

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    std::vector<const btCollisionObject*> sources_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<Mover> movers_;
    std::vector<int> dynamics_;  // indices of the dynamic bodies
    const btRaycastVehicle* sourceVehicle_ = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    std::unique_ptr<Action> action_;
};

}  // namespace lockhaul
