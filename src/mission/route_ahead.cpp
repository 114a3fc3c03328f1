/*
 * Collects the remaining route into a fixed array and measures it. Now follows the nextChk links
 * from the checkpoint it finds and puts the parking zone last; GroundLengthFrom adds up the
 * straight legs between those points.
 */
#include "mission/route_ahead.hpp"

#include "mission/check_point_script.hpp"
#include "mission/parking_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {
namespace {

float GroundDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(b.x - a.x, b.z - a.z));
}

}  // namespace

RouteAhead RouteAhead::Now() {
    RouteAhead route;
    // Only the checkpoint to pass next is shown; the rest of its chain waits hidden behind it.
    const CheckPointScript* checkpoint = FindObjectOfType<CheckPointScript>();
    // One slot stays free for the zone, so at most 31 checkpoints are taken and the write after
    // the loop stays in bounds. The limit also ends a chain that links back to itself.
    while (checkpoint && route.count < kMaxPoints - 1) {
        route.points[route.count++] = checkpoint->transform().position();
        GameObject* next = checkpoint->nextChk.Get();
        checkpoint = next ? next->GetComponent<CheckPointScript>() : nullptr;
    }
    route.checkpoints = route.count;
    if (const ParkingHandler* zone = FindObjectOfType<ParkingHandler>()) {
        route.points[route.count++] = zone->transform().position();
        route.hasZone = true;
    }
    return route;
}

float RouteAhead::GroundLengthFrom(const Vec3& from) const {
    float length = 0;
    Vec3 at = from;
    for (int i = 0; i < count; ++i) {
        length += GroundDistance(at, points[i]);
        at = points[i];
    }
    return length;
}

}  // namespace lockhaul
