/*
 * Measures the way left on each update and rewrites the text when its rounded step has changed.
 * Format words the same step that Update compares, so the text and the change test agree.
 */
#include "mission/route_distance_readout.hpp"

#include <cmath>
#include <cstdio>

#include "mission/route_ahead.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

constexpr float kMetreStep = 10;
constexpr float kKilometreStep = 100;
constexpr float kKilometre = 1000;

}  // namespace

// The result counts tens of metres in both ranges: 344 m gives 34, and 1249 m gives 12 hundreds,
// returned as 120 and shown as "1.2 km".
int RouteDistanceReadout::ShownStep(float metres) {
    if (!std::isfinite(metres) || metres <= 0) {
        return 0;
    }
    // Steps of 10 m below a kilometre; from there on, steps of 100 m counted in tens of metres.
    const long tens = std::lround(metres / kMetreStep);
    // The rounded value is tested, not the raw one, so 996 m becomes "1.0 km" and not "1000 m".
    if (tens * kMetreStep < kKilometre) {
        return static_cast<int>(tens);
    }
    return static_cast<int>(std::lround(metres / kKilometreStep) * (kKilometreStep / kMetreStep));
}

std::string RouteDistanceReadout::Format(float metres) {
    const int step = ShownStep(metres);
    const float shown = step * kMetreStep;
    char text[32];
    if (shown < kKilometre) {
        std::snprintf(text, sizeof text, "%d m", static_cast<int>(shown));
    } else {
        std::snprintf(text, sizeof text, "%.1f km", shown / kKilometre);
    }
    return text;
}

void RouteDistanceReadout::Update() {
    Text* text = distanceText.Get();
    GameObject* player = Engine::Current().FindWithTag("Player");
    if (!text || !player) {
        return;
    }
    const float metres = RouteAhead::Now().GroundLengthFrom(player->transform().position());
    const int step = ShownStep(metres);
    // The stored step starts at -1, so the first figure is written even when it is 0.
    if (step != shownStep_) {
        shownStep_ = step;
        text->SetText(Format(metres));
    }
}

LOCKHAUL_COMPONENT(RouteDistanceReadout,
                   field("distanceText", &RouteDistanceReadout::distanceText));

}  // namespace lockhaul
