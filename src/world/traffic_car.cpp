#include "world/traffic_car.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "world/kinematic_move.hpp"
#include "world/traffic_route.hpp"

namespace lockhaul {
namespace {

constexpr float kEyeHeight = 0.8f;
constexpr float kNudgeSpeed = 2.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Steps between two looks along the lane (0.08 s at the usual 50 steps a second).
constexpr int kLookEverySteps = 4;

// The enabled cars of every engine, so that walkers can ask whether one is near without a
// physics query. A car leaves the list when disabled, destroyed or freed; the list itself is
// never freed, so that a car freed during the program's exit still finds it.
std::vector<TrafficCar*>& Listed() {
    static auto* cars = new std::vector<TrafficCar*>();
    return *cars;
}

bool SolidCollider(const Collider& collider) {
    return !collider.isTrigger() && collider.isActiveAndEnabled();
}

bool BoxWithin(const BoxCollider& box, const Vec3& point, float radius) {
    const Transform& frame = box.transform();
    const Vec3 half = box.size() * 0.5f;
    const Vec3 local = frame.InverseTransformPoint(point);
    const Vec3 nearest = glm::clamp(local, box.center() - half, box.center() + half);
    return glm::length(frame.TransformPoint(nearest) - point) < radius;
}

bool ColliderWithin(const Collider& collider, const Vec3& point, float radius) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        return BoxWithin(*box, point, radius);
    }
    // Road users are built of boxes; any other volume counts by where it is centred.
    return glm::length(collider.transform().TransformPoint(collider.center()) - point) < radius;
}

}  // namespace

TrafficCar::~TrafficCar() {
    Unlist();
}

void TrafficCar::OnEnable() {
    Unlist();
    listedIn_ = &Engine::Current();
    Listed().push_back(this);
}

void TrafficCar::OnDisable() {
    Unlist();
}

void TrafficCar::Unlist() {
    if (!listedIn_) {
        return;
    }
    std::vector<TrafficCar*>& cars = Listed();
    const auto it = std::find(cars.begin(), cars.end(), this);
    if (it != cars.end()) {
        *it = cars.back();
        cars.pop_back();
    }
    listedIn_ = nullptr;
}

bool TrafficCar::Within(GameObject& object, const Vec3& point, float radius) {
    if (!object.activeInHierarchy()) {
        return false;
    }
    for (const auto& component : object.components()) {
        const auto* collider = dynamic_cast<const Collider*>(component.get());
        if (collider && SolidCollider(*collider) && ColliderWithin(*collider, point, radius)) {
            return true;
        }
    }
    for (Transform* child : object.transform().children()) {
        if (Within(child->gameObject(), point, radius)) {
            return true;
        }
    }
    return false;
}

bool TrafficCar::AnyCarWithin(const Vec3& point, float radius) {
    const Engine* engine = &Engine::Current();
    for (TrafficCar* car : Listed()) {
        if (car->listedIn_ != engine) {
            continue;
        }
        if (!car->box_) {
            // A car's own box is its body; one built otherwise is searched whole.
            car->box_ = car->gameObject().GetComponent<BoxCollider>();
        }
        const BoxCollider* box = car->box_.Get();
        const bool near = box && SolidCollider(*box) ? BoxWithin(*box, point, radius)
                                                     : Within(car->gameObject(), point, radius);
        if (near) {
            return true;
        }
    }
    return false;
}

bool TrafficCar::IsPlayer(const Collider& collider) {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        if (t->gameObject().CompareTag("Player")) {
            return true;
        }
    }
    return false;
}

TrafficRoute* TrafficCar::Route() {
    return links_.Route(route.Get());
}

Rigidbody* TrafficCar::Body() {
    return links_.Body(gameObject());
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
        facing_.Toward(glm::length(heading) > 1e-4f ? heading : transform().forward());
    MoveKinematic(gameObject(), Body(), position, rotation, teleport);
}

void TrafficCar::Look(TrafficRoute& lane, float reach) {
    const float half = carLength * 0.5f;
    const bool nudging = nudge_ > 0;
    PhysicsWorld& physics = PhysicsWorld::Current();
    QueryFilter filter;
    filter.ignore = &gameObject();
    seen_.reach = reach;
    seen_.clear = kInfinity;
    seen_.blocker = Blocker::None;
    seen_.hit = nullptr;
    seen_.travelled = travelled_;
    seen_.nudging = nudging;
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
            Blocker blocker = Blocker::Other;
            if (IsPlayer(other)) {
                blocker = Blocker::Player;
            } else if (other.gameObject().GetComponentInParent<TrafficCar>()) {
                blocker = Blocker::Car;
            }
            if (!(nudging && blocker == Blocker::Other)) {
                seen_.clear = covered + hit.distance - half;
                seen_.blocker = blocker;
                seen_.hit = &other;
                seen_.hitFrom = other.transform().position();
                seen_.laneWay = (corner - from) / pieceLeft;
                return;
            }
        }
        covered += length;
        at += length;
        if (!lane.loop && lane.Wrap(at) >= lane.length()) {
            break;
        }
    }
}

float TrafficCar::Ahead(TrafficRoute& lane, Blocker& blocker) {
    const float half = carLength * 0.5f;
    const float reach = half + lookAhead + speed_ * speed_ / (2 * braking);
    Collider* hit = seen_.hit.Get();
    const bool lost = seen_.blocker != Blocker::None && !hit;
    if (!seen_.taken || lost || seen_.age >= kLookEverySteps || seen_.nudging != (nudge_ > 0) ||
        (seen_.blocker == Blocker::None && seen_.reach - (travelled_ - seen_.travelled) < reach)) {
        // Look a little further than needed now, so that the look still covers the way ahead
        // until the next one however the car speeds up meanwhile.
        const float span = kLookEverySteps * Time::fixedDeltaTime();
        const float spare = 1 + 2 * (speed_ + acceleration * span) * span;
        Look(lane, reach + spare);
        // Cars take their looks on different steps, so that no step carries all of them. The
        // step is drawn from where the car starts, not from its handle or creation number, which
        // depend on what ran before: a scene must play out the same however it was reached.
        seen_.age = seen_.taken ? 0 : LookPhase();
        seen_.taken = true;
        hit = seen_.hit.Get();
    } else {
        ++seen_.age;
    }
    blocker = Blocker::None;
    if (!hit) {
        return kInfinity;
    }
    // Where the thing seen is now: it may have moved along the lane since the look.
    const float clear = seen_.clear - (travelled_ - seen_.travelled) +
                        glm::dot(hit->transform().position() - seen_.hitFrom, seen_.laneWay);
    if (clear + half > reach) {
        return kInfinity;
    }
    blocker = seen_.blocker;
    return clear;
}

int TrafficCar::LookPhase() const {
    const std::uint32_t mixed = std::bit_cast<std::uint32_t>(startDistance) * 2654435761u;
    return static_cast<int>((mixed >> 16) % kLookEverySteps);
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
    clear_ = Ahead(*lane, found);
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
