#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"
#include "world/heading_rotation.hpp"
#include "world/road_user_links.hpp"

namespace lockhaul {

class Rigidbody;
class TrafficRoute;

/// A walker on a pavement loop that crosses the roads at the zebra crossings. At a crossing it
/// waits at the kerb while a car or the truck is close (at most `maxWaitSeconds`), and when the
/// truck comes within `stepBackDistance` it steps back off its path (at most `stepAside` metres)
/// and returns once the truck has gone; out on a crossing it walks on across instead, or stands
/// while the truck is ahead of it. A kinematic body moved in FixedUpdate.
class Pedestrian : public Component {
public:
    /// The object with the walkway TrafficRoute.
    Ref<GameObject> route;
    /// Metres along the walkway where it starts.
    float startDistance = 0;
    /// Walking speed, m/s (0 takes the route's).
    float speed = 0;
    /// The truck closer than this (metres, horizontal) makes it step back.
    float stepBackDistance = 8;
    /// Furthest it steps off its path, metres.
    float stepAside = 3;
    /// Speed of stepping back, m/s.
    float stepSpeed = 2.5f;
    /// A vehicle this close to a crossing (metres) keeps it at the kerb.
    float crossingClearance = 10;
    /// Longest wait at a kerb, seconds.
    float maxWaitSeconds = 5;

    void Start() override;
    void FixedUpdate() override;

    /// Metres along the walkway (wrapped).
    float distance() const { return distance_; }
    /// Metres walked since the start.
    float walked() const { return walked_; }
    /// How far it stands off its path, metres.
    float offPath() const { return glm::length(offset_); }
    /// Whether it is waiting at a kerb.
    bool waiting() const { return waiting_; }

private:
    TrafficRoute* Route();
    Rigidbody* Body();
    bool CrossingBusy(TrafficRoute& walk, int piece, GameObject* truck);
    void Place(const Vec3& point, const Vec3& facing, bool teleport);

    RoadUserLinks links_;
    HeadingRotation facing_;
    float distance_ = 0;
    float walked_ = 0;
    float waited_ = 0;
    bool waiting_ = false;
    Vec3 offset_{0, 0, 0};
};

}  // namespace lockhaul
