/*
 * Walks a pedestrian along a route, keeping the distance along the path apart from a sideways
 * offset that the truck can force on it. Each fixed step settles on one action, in this order:
 * react to a near truck, return to the path, wait at a kerb, or walk on. The earlier actions
 * return at once, so distance_ advances only in the last one. Every action ends in Place, which
 * adds the offset to the path point and moves the body.
 */
#include "world/pedestrian.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/rigidbody.hpp"
#include "world/kinematic_move.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_route.hpp"

namespace lockhaul {
namespace {

constexpr float kReturnSpeed = 1.0f;

}  // namespace

TrafficRoute* Pedestrian::Route() {
    return links_.Route(route.Get());
}

Rigidbody* Pedestrian::Body() {
    return links_.Body(gameObject());
}

void Pedestrian::Start() {
    if (TrafficRoute* walk = Route()) {
        distance_ = walk->Wrap(startDistance);
        const Vec3 point = walk->PointAt(distance_);
        // The point one metre further along gives the facing; teleporting avoids a sweep from
        // wherever the object was placed.
        Place(point, walk->PointAt(distance_ + 1) - point, true);
    }
}

void Pedestrian::Place(const Vec3& point, const Vec3& facing, bool teleport) {
    Vec3 flat{facing.x, 0, facing.z};
    // A facing with almost no horizontal length cannot be normalized reliably, so the present
    // rotation stays.
    const Quat rotation = glm::length(flat) > 1e-4f ? facing_.Toward(flat) : transform().rotation();
    MoveKinematic(gameObject(), Body(), point + offset_, rotation, teleport);
}

bool Pedestrian::CrossingBusy(TrafficRoute& walk, int piece, GameObject* truck) {
    const Vec3 middle = (walk.Corner(piece) + walk.Corner(piece + 1)) * 0.5f + Vec3(0, 1, 0);
    // The truck is tested on its own because AnyCarWithin looks only through listed TrafficCar
    // objects.
    return (truck && TrafficCar::Within(*truck, middle, crossingClearance)) ||
           TrafficCar::AnyCarWithin(middle, crossingClearance);
}

void Pedestrian::FixedUpdate() {
    TrafficRoute* walk = Route();
    if (!walk || walk->length() <= 0) {
        return;
    }
    const float dt = Time::fixedDeltaTime();
    float start = 0;
    const int piece = walk->PieceAt(distance_, &start);
    const Vec3 onPath = walk->PointAt(distance_);
    const Vec3 here = onPath + offset_;
    const Vec3 facing = walk->PointAt(distance_ + 1) - onPath;
    GameObject* truck = Engine::Current().FindWithTag("Player");
    Vec3 away{0, 0, 0};
    if (truck) {
        away = here - truck->transform().position();
        away.y = 0;
    }
    const bool onCrossing = walk->IsCrossing(piece);
    // `away` points from the truck to the walker, so a negative dot product with the facing means
    // the truck is ahead. With the truck behind, neither branch returns and the walker carries on
    // below.
    if (truck && onCrossing && glm::length(away) < stepBackDistance) {
        // Out on the road a step back from the truck would be a step into its lane, where both
        // would wait for each other for good: walk on across, or stand while it is ahead.
        if (glm::dot(away, facing) < 0) {
            waiting_ = true;
            Place(onPath, facing, false);
            return;
        }
    } else if (truck && glm::length(away) < stepBackDistance) {
        // Back away from the truck, but only so far off the path.
        Vec3 dir = glm::length(away) > 1e-3f ? glm::normalize(away) : Vec3(facing.z, 0, -facing.x);
        offset_ += dir * (stepSpeed * dt);
        // Scaling back to stepAside keeps the direction, so the walker can still slide round the
        // truck at the limit.
        if (glm::length(offset_) > stepAside) {
            offset_ = glm::normalize(offset_) * stepAside;
        }
        waiting_ = false;
        Place(onPath, dir, false);
        return;
    }
    const float off = glm::length(offset_);
    if (off > 0.02f) {
        // The offset shrinks by kReturnSpeed * dt without changing direction: from 0.5 m with a
        // 0.02 s step, the factor is 0.48 / 0.5 = 0.96. The max stops it from overshooting to the
        // other side.
        offset_ *= std::max(0.0f, off - kReturnSpeed * dt) / off;
        Place(onPath, -offset_, false);
        return;
    }
    offset_ = {0, 0, 0};
    const float pace = speed > 0 ? speed : walk->speed;
    const float pieceLength = glm::length(walk->Corner(piece + 1) - walk->Corner(piece));
    const float step = pace * dt;
    // About to step off the kerb onto a crossing: look both ways first.
    const int next = piece + 1 >= walk->pieceCount() ? 0 : piece + 1;
    // On a 10 m piece starting at 20, a walker at 29.98 with a step of 0.03 would reach 10.01, so
    // it counts as at the kerb.
    const bool atKerb = walk->IsCrossing(next) && (distance_ - start) + step >= pieceLength;
    // Once the wait is used up the walker crosses even if the crossing is still busy.
    if (atKerb && waited_ < maxWaitSeconds && CrossingBusy(*walk, next, truck)) {
        waited_ += dt;
        waiting_ = true;
        Place(onPath, facing, false);
        return;
    }
    waiting_ = false;
    // Time waited is cleared only on a step that does not reach a crossing, so stops at the same
    // kerb add up towards the limit.
    if (!atKerb) {
        waited_ = 0;
    }
    distance_ = walk->Wrap(distance_ + step);
    walked_ += step;
    Place(walk->PointAt(distance_), facing, false);
}

LOCKHAUL_COMPONENT(Pedestrian, field("route", &Pedestrian::route),
                   field("startDistance", &Pedestrian::startDistance),
                   field("speed", &Pedestrian::speed),
                   field("stepBackDistance", &Pedestrian::stepBackDistance),
                   field("stepAside", &Pedestrian::stepAside),
                   field("stepSpeed", &Pedestrian::stepSpeed),
                   field("crossingClearance", &Pedestrian::crossingClearance),
                   field("maxWaitSeconds", &Pedestrian::maxWaitSeconds));

}  // namespace lockhaul
