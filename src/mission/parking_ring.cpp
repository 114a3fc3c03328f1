/*
 * Keeps the countdown ring over the parking zone on the screen. Each LateUpdate finds the zone,
 * converts its world position to layout units, clamps that inside the margins and then refreshes
 * the seconds text if needed.
 */
#include "mission/parking_ring.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mission/parking_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {

float ParkingRing::SecondsLeft(const ParkingHandler& zone) {
    // At 0.2 of the ring per second this is 5 seconds.
    const float full = 1.0f / ParkingHandler::kFillPerSecond;
    return zone.TimeStarted ? std::clamp(full - zone.TimeValue, 0.0f, full) : full;
}

void ParkingRing::LateUpdate() {
    // Every level has one zone; the one filling is the one the indicator shows.
    const ParkingHandler* zone = FindObjectOfType<ParkingHandler>();
    if (!zone) {
        return;
    }
    PlaceOver(zone->transform().position());
    Text* text = secondsText.Get();
    // Tenths are rounded up. The small subtraction absorbs float noise: 3.4 seconds may come out
    // as 34.000001, which would otherwise round up to 35.
    const int tenths = static_cast<int>(std::ceil(SecondsLeft(*zone) * 10 - 1e-3f));
    // shownTenths_ starts at -1, which no real count equals, so the first value is written.
    if (!text || tenths == shownTenths_) {
        return;
    }
    shownTenths_ = tenths;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d.%d", tenths / 10, tenths % 10);
    text->SetText(shown);
}

void ParkingRing::PlaceOver(const Vec3& world) {
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    const Camera* camera = Camera::main();
    if (!rect || !camera) {
        return;
    }
    // The lower bound keeps the divisions below away from zero. A width of 1920 pixels at scale 2
    // is 960 layout units.
    const float scale = std::max(RectTransform::ScaleOf(gameObject()), 1e-3f);
    const Vec2 screen(Screen::width() / scale, Screen::height() / scale);
    const Vec3 seen = camera->WorldToViewportPoint(
        world, static_cast<float>(Screen::width()) / std::max(Screen::height(), 1));
    // Behind the camera (the cab above the bay) the ring waits at the bottom centre.
    Vec2 at = seen.z > 0 ? Vec2(seen.x * screen.x, seen.y * screen.y) : Vec2(screen.x * 0.5f, 0);
    // Capped at half the screen so the lower clamp bound cannot pass the upper one, which
    // std::clamp requires. On a screen 200 units wide, both bounds become 100.
    const float margin = std::min({edgeMargin, screen.x * 0.5f, screen.y * 0.5f});
    at.x = std::clamp(at.x, margin, screen.x - margin);
    at.y = std::clamp(at.y, margin, screen.y - margin);
    // Both anchors sit in the parent's lower left corner, the origin from which the position was
    // computed.
    rect->anchorMin = Vec2(0, 0);
    rect->anchorMax = Vec2(0, 0);
    rect->anchoredPosition = at;
}

LOCKHAUL_COMPONENT(ParkingRing, field("secondsText", &ParkingRing::secondsText),
                   field("edgeMargin", &ParkingRing::edgeMargin));

}  // namespace lockhaul
