/*
 * Caches component lookups for road users that need them every step. A changed route object or an
 * empty reference triggers a new lookup.
 */
#include "world/road_user_links.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/physics/rigidbody.hpp"
#include "world/traffic_route.hpp"

namespace lockhaul {

TrafficRoute* RoadUserLinks::Route(GameObject* routeObject) {
    if (!routeObject) {
        return nullptr;
    }
    // An object without a TrafficRoute leaves route_ empty, so it is searched again on each call.
    if (!(routeObject_ == routeObject) || !route_) {
        routeObject_ = routeObject;
        route_ = routeObject->GetComponent<TrafficRoute>();
    }
    return route_.Get();
}

Rigidbody* RoadUserLinks::Body(GameObject& self) {
    if (!body_) {
        body_ = self.GetComponent<Rigidbody>();
    }
    return body_.Get();
}

}  // namespace lockhaul
