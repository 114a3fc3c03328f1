#pragma once

#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Rigidbody;
class TrafficRoute;

/// The components a car or walker reaches every step, its route's TrafficRoute and its own
/// Rigidbody, looked up once and again only when the route changes or a component has gone.
class RoadUserLinks {
public:
    /// The TrafficRoute of `routeObject` (null for none).
    TrafficRoute* Route(GameObject* routeObject);
    /// The Rigidbody on `self`, or null.
    Rigidbody* Body(GameObject& self);

private:
    Ref<GameObject> routeObject_;
    Ref<TrafficRoute> route_;
    Ref<Rigidbody> body_;
};

}  // namespace lockhaul
