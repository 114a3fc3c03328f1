#include "world/traffic_car.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "world/kinematic_move.hpp"
#include "world/traffic_route.hpp"

namespace lockhaul {
namespace {

constexpr float kEyeHeight = 0.8f;
constexpr float kNudgeSpeed = 2.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

bool TrafficCar::IsPlayer(const Collider& collider) {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        if (t->gameObject().CompareTag("Player")) {
            return true;
        }
    }
    return false;
}

TrafficRoute* TrafficCar::Route() {
    return route ? route->GetComponent<TrafficRoute>() : nullptr;
}

void TrafficCar::Start() {
    if (TrafficRoute* lane = Route()) {
        distance_ = lane->Wrap(startDistance);
        Place(*lane, true);
    }
}

void TrafficCar::Place(TrafficRoute& lane, bool teleport) {
    const Vec3 position = lane.PointAt(distance_);
    Vec3 heading = lane.PointAt(distance_ + 1.5f) - lane.PointAt(distance_ - 1.5f);
    heading.y = 0;
    const Quat rotation =
        QuatLookRotation(glm::length(heading) > 1e-4f ? heading : transform().forward());
    MoveKinematic(gameObject(), position, rotation, teleport);
}

float TrafficCar::Scan(TrafficRoute& lane, Blocker& blocker) {
    blocker = Blocker::None;
    const float half = carLength * 0.5f;
    const float reach = half + lookAhead + speed_ * speed_ / (2 * braking);
    PhysicsWorld& physics = PhysicsWorld::Current();
    QueryFilter filter;
    filter.ignore = &gameObject();
    float covered = 0;
    float at = distance_;
    // One ray per lane piece, so the look follows the lane round corners.
    for (int guard = 0; guard < 16 && covered < reach; ++guard) {
        float start = 0;
        const int piece = lane.PieceAt(at, &start);
        const Vec3 from = lane.PointAt(at);
        const Vec3 corner = lane.Corner(piece + 1);
        float pieceLeft = glm::length(corner - from);
        if (pieceLeft < 0.05f) {
            at += 0.1f;
            covered += 0.1f;
            continue;
        }
        const float length = std::min(pieceLeft, reach - covered);
        RaycastHit hit;
        if (physics.Raycast(from + Vec3(0, kEyeHeight, 0), corner - from, length, hit, filter) &&
            hit.collider && !hit.collider->gameObject().CompareTag("Ground")) {
            Collider& other = *hit.collider;
            if (IsPlayer(other)) {
                blocker = Blocker::Player;
            } else if (other.gameObject().GetComponentInParent<TrafficCar>()) {
                blocker = Blocker::Car;
            } else {
                blocker = Blocker::Other;
            }
            if (!(nudge_ > 0 && blocker == Blocker::Other)) {
                return covered + hit.distance - half;
            }
            blocker = Blocker::None;
        }
        covered += length;
        at += length;
        if (!lane.loop && lane.Wrap(at) >= lane.length()) {
            break;
        }
    }
    return kInfinity;
}

float TrafficCar::CornerLimit(TrafficRoute& lane) {
    float start = 0;
    const int piece = lane.PieceAt(distance_, &start);
    float limit = kInfinity;
    float ahead = glm::length(lane.Corner(piece + 1) - lane.PointAt(distance_));
    for (int k = 1; k <= 3 && ahead < lookAhead * 2; ++k) {
        const Vec3 a = lane.Corner(piece + k - 1), b = lane.Corner(piece + k),
                   c = lane.Corner(piece + k + 1);
        const Vec3 d1 = b - a, d2 = c - b;
        if (glm::length(d1) > 1e-3f && glm::length(d2) > 1e-3f &&
            glm::dot(glm::normalize(d1), glm::normalize(d2)) < 0.9f) {
            limit = std::min(limit, std::sqrt(cornerSpeed * cornerSpeed + 2 * braking * ahead));
        }
        ahead += glm::length(d2);
    }
    return limit;
}

void TrafficCar::FixedUpdate() {
    TrafficRoute* lane = Route();
    if (!lane || lane->length() <= 0) {
        return;
    }
    const float dt = Time::fixedDeltaTime();
    const float cruise = speed > 0 ? speed : lane->speed;
    Blocker found = Blocker::None;
    clear_ = Scan(*lane, found);
    float allowed = std::min(cruise, CornerLimit(*lane));
    if (nudge_ > 0) {
        allowed = std::min(allowed, kNudgeSpeed);
    }
    if (std::isfinite(clear_)) {
        allowed = std::min(allowed, std::sqrt(std::max(0.0f, 2 * braking * (clear_ - gap))));
        if (clear_ <= gap) {
            allowed = 0;
        }
    }
    if (speed_ < allowed) {
        speed_ = std::min(allowed, speed_ + acceleration * dt);
    } else {
        speed_ = std::max(allowed, speed_ - 2 * braking * dt);
    }
    if (clear_ <= gap * 0.5f) {
        speed_ = 0;
    }
    blocker_ = found;
    if (speed_ < 0.05f && found != Blocker::None) {
        waited_ += dt;
        // A queue of cars clears from its head and the truck is the player's to move; anything
        // else standing in the lane is passed at a crawl after a while.
        if (found == Blocker::Other && waited_ >= maxWaitSeconds) {
            nudge_ = carLength + gap + 12.0f;
            waited_ = 0;
        }
    } else if (speed_ >= 0.05f) {
        waited_ = 0;
    }
    const float step = speed_ * dt;
    distance_ = lane->Wrap(distance_ + step);
    travelled_ += step;
    nudge_ = std::max(0.0f, nudge_ - step);
    Place(*lane, false);
}

LOCKHAUL_COMPONENT(TrafficCar, field("route", &TrafficCar::route),
                   field("startDistance", &TrafficCar::startDistance),
                   field("speed", &TrafficCar::speed),
                   field("acceleration", &TrafficCar::acceleration),
                   field("braking", &TrafficCar::braking),
                   field("lookAhead", &TrafficCar::lookAhead), field("gap", &TrafficCar::gap),
                   field("cornerSpeed", &TrafficCar::cornerSpeed),
                   field("maxWaitSeconds", &TrafficCar::maxWaitSeconds),
                   field("carLength", &TrafficCar::carLength));

}  // namespace lockhaul
