/*
 * Moves a fixed pool of dots and two icons onto the route every frame. Start fills the pool with
 * hidden copies parented to this object; Update takes a fresh RouteAhead, passes it to PlaceIcons,
 * then to PlaceDots with the player's position. Without a player the dots are hidden, but the
 * icons still follow the route.
 */
#include "driving/minimap_route.hpp"

#include <algorithm>

#include "mission/route_ahead.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {
namespace {

constexpr int kMaxDots = 64;

void Show(GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

}  // namespace

void MinimapRoute::Start() {
    if (!routeDot) {
        return;
    }
    // Clamped before reserve, where a negative count would convert to an enormous size; a dotCount
    // of 100 makes 64 dots.
    const int wanted = std::clamp(dotCount, 0, kMaxDots);
    dots_.reserve(wanted);
    for (int i = 0; i < wanted; ++i) {
        if (GameObject* dot = Instantiate(*routeDot, &transform())) {
            dot->SetActive(false);
            dots_.emplace_back(dot);
        }
    }
}

void MinimapRoute::Update() {
    const RouteAhead route = RouteAhead::Now();
    PlaceIcons(route);
    GameObject* player = Engine::Current().FindWithTag("Player");
    if (!player) {
        for (const Ref<GameObject>& dot : dots_) {
            Show(dot.Get(), false);
        }
        return;
    }
    PlaceDots(route, player->transform().position());
}

void MinimapRoute::PlaceIcons(const RouteAhead& route) {
    const Vec3 lift(0, iconHeight, 0);
    if (GameObject* icon = nextCheckpointIcon.Get()) {
        if (route.checkpoints > 0) {
            icon->transform().SetPosition(route.points[0] + lift);
        }
        Show(icon, route.checkpoints > 0);
    }
    if (GameObject* icon = destinationIcon.Get()) {
        if (route.hasZone) {
            // The zone is taken to be the last point, so hasZone relies on count being at least 1.
            icon->transform().SetPosition(route.points[route.count - 1] + lift);
        }
        Show(icon, route.hasZone);
    }
}

void MinimapRoute::PlaceDots(const RouteAhead& route, const Vec3& from) {
    // The floor keeps the walk moving forward: with zero spacing every dot would land on the same
    // spot.
    const float spacing = std::max(dotSpacing, 0.5f);
    // Walks the route's legs; `along` is how far into the current leg the next dot falls.
    Vec3 legStart = from;
    int leg = 0;
    float along = spacing;
    for (const Ref<GameObject>& ref : dots_) {
        GameObject* dot = ref.Get();
        if (!dot) {
            continue;
        }
        bool placed = false;
        // The leg and the remainder carry over between dots. With spacing 4 and legs of 10 and 6,
        // dots fall at 4 and 8, then 12 - 10 = 2 and 6 on the second leg; later dots find no leg
        // left and are hidden.
        while (leg < route.count) {
            Vec3 offset = route.points[leg] - legStart;
            offset.y = 0;
            const float length = glm::length(offset);
            // Here along is always above zero, so a leg of zero length is skipped and never
            // divided by.
            if (along <= length) {
                const Vec3 at = legStart + offset * (along / length);
                dot->transform().SetPosition(Vec3(at.x, from.y + iconHeight - 0.5f, at.z));
                along += spacing;
                placed = true;
                break;
            }
            along -= length;
            legStart = route.points[leg];
            ++leg;
        }
        Show(dot, placed);
    }
}

LOCKHAUL_COMPONENT(MinimapRoute, field("routeDot", &MinimapRoute::routeDot),
                   field("nextCheckpointIcon", &MinimapRoute::nextCheckpointIcon),
                   field("destinationIcon", &MinimapRoute::destinationIcon),
                   field("dotSpacing", &MinimapRoute::dotSpacing),
                   field("dotCount", &MinimapRoute::dotCount),
                   field("iconHeight", &MinimapRoute::iconHeight));

}  // namespace lockhaul
