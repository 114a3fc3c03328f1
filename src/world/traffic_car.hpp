#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Collider;
class Rigidbody;
class TrafficRoute;

/// A town car driving a lane loop: it looks ahead along its lane with rays, keeps `gap` metres
/// to what is in front (other cars, pedestrians, the truck), brakes and goes on when the way is
/// clear. It is a kinematic body moved in FixedUpdate, so the truck collides with it. Stopped by
/// anything but the truck or a queue of cars for more than `maxWaitSeconds`, it creeps on through
/// the obstacle, so a lane is never blocked for good.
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

private:
    TrafficRoute* Route();
    float Scan(TrafficRoute& lane, Blocker& blocker);
    float CornerLimit(TrafficRoute& lane);
    void Place(TrafficRoute& lane, bool teleport);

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
