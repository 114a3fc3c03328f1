#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"
#include "world/heading_rotation.hpp"
#include "world/road_user_links.hpp"

namespace lockhaul {

class BoxCollider;
class Collider;
class Engine;
class Rigidbody;
class TrafficRoute;

/// A town car driving a lane loop: it looks ahead along its lane with rays, keeps `gap` metres
/// to what is in front (other cars, pedestrians, the truck), brakes and goes on when the way is
/// clear. It casts its rays every few steps; in between it keeps what they hit and follows that
/// thing's movement along the lane, so the look ahead costs a fraction of a ray per step. It is a
/// kinematic body moved in FixedUpdate, so the truck collides with it. Stopped by anything but
/// the truck or a queue of cars for more than `maxWaitSeconds`, it creeps on through the
/// obstacle, so a lane is never blocked for good.
class TrafficCar : public Component {
public:
    /// What holds it up.
    enum class Blocker { None, Car, Player, Other };

    /// The object with the TrafficRoute it drives.
    Ref<GameObject> route;
    /// Metres along the route where it starts.
    float startDistance = 0;
    /// Cruising speed, m/s (0 takes the route's).
    float speed = 0;
    /// Speeding up, m/s^2.
    float acceleration = 3;
    /// Planned braking, m/s^2 (it may brake twice as hard when surprised).
    float braking = 6;
    /// How far ahead of its nose it looks, metres.
    float lookAhead = 18;
    /// Distance kept to what is in front when stopped, metres.
    float gap = 3;
    /// Speed through sharp corners, m/s.
    float cornerSpeed = 5;
    /// Longest wait behind something that is not the truck or another car, seconds.
    float maxWaitSeconds = 6;
    /// Car length, metres (from the nose to the tail).
    float carLength = 4.2f;

    ~TrafficCar() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;

    /// Current speed, m/s.
    float currentSpeed() const { return speed_; }
    /// Metres along the route (wrapped).
    float distance() const { return distance_; }
    /// Metres driven since the start.
    float travelled() const { return travelled_; }
    /// Seconds stopped for the current obstacle.
    float waitedSeconds() const { return waited_; }
    /// What stopped it at the last step.
    Blocker blocker() const { return blocker_; }
    /// Metres from its nose to the nearest obstacle ahead (infinity when clear).
    float clearAhead() const { return clear_; }

    /// Whether a collider belongs to the player's truck (tag "Player" on it or a parent).
    static bool IsPlayer(const Collider& collider);
    /// Whether a solid collider of `object` or of anything active below it comes within
    /// `radius` metres of `point`.
    static bool Within(GameObject& object, const Vec3& point, float radius);
    /// Whether an enabled car of the current engine comes within `radius` metres of `point`.
    static bool AnyCarWithin(const Vec3& point, float radius);

private:
    /// What the last look along the lane found.
    struct Sighting {
        bool taken = false;
        /// Metres from the centre that the look covered.
        float reach = 0;
        /// Metres from the nose to what it hit, at the look.
        float clear = 0;
        Blocker blocker = Blocker::None;
        Ref<Collider> hit;
        /// Where the hit collider stood at the look, and the lane's way there.
        Vec3 hitFrom{0, 0, 0};
        Vec3 laneWay{0, 0, 0};
        /// travelled_ at the look.
        float travelled = 0;
        bool nudging = false;
        int age = 0;
    };

    TrafficRoute* Route();
    Rigidbody* Body();
    float Ahead(TrafficRoute& lane, Blocker& blocker);
    void Look(TrafficRoute& lane, float reach);
    float CornerLimit(TrafficRoute& lane);
    /// Which of the steps between two looks this car looks on, from where it starts.
    int LookPhase() const;
    void Place(TrafficRoute& lane, bool teleport);

    void Unlist();

    /// The engine whose list of cars holds this one, while it does.
    Engine* listedIn_ = nullptr;
    Ref<BoxCollider> box_;
    RoadUserLinks links_;
    Sighting seen_;
    HeadingRotation facing_;

    float distance_ = 0;
    float speed_ = 0;
    float travelled_ = 0;
    float waited_ = 0;
    float nudge_ = 0;
    float clear_ = 0;
    Blocker blocker_ = Blocker::None;
    bool placed_ = false;
};

}  // namespace lockhaul
