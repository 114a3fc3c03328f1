/*
 * Picks the scene's light and fog values, or the defaults, and repairs the fog range so that its
 * end is positive and its start lies before it.
 */
#include "platform/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

RenderSettings::Values RenderSettings::Current(float drawDistance) {
    static const RenderSettings defaults;
    const RenderSettings* chosen = &defaults;
    if (Engine::HasCurrent()) {
        for (RenderSettings* settings : Engine::Current().FindObjectsOfType<RenderSettings>()) {
            if (settings->isActiveAndEnabled()) {
                chosen = settings;
                break;
            }
        }
    }
    Values values{chosen->ambientColor, chosen->fog, chosen->fogColor, chosen->fogStart,
                  chosen->fogEnd};
    // The end is settled before the start, which is checked against it. With the defaults and a
    // draw distance of 100, the end drops from 600 to 100, and the start of 120, now beyond it,
    // becomes 60.
    if (!std::isfinite(values.fogEnd) || values.fogEnd <= 0) {
        values.fogEnd = defaults.fogEnd;
    }
    if (drawDistance > 0 && drawDistance < values.fogEnd) {
        values.fogEnd = drawDistance;
    }
    if (!std::isfinite(values.fogStart) || values.fogStart >= values.fogEnd) {
        values.fogStart = values.fogEnd * 0.6f;
    }
    // A negative start is raised to the camera.
    values.fogStart = std::max(values.fogStart, 0.0f);
    return values;
}

LOCKHAUL_COMPONENT(RenderSettings, field("ambientColor", &RenderSettings::ambientColor),
                   field("fog", &RenderSettings::fog), field("fogColor", &RenderSettings::fogColor),
                   field("fogStart", &RenderSettings::fogStart),
                   field("fogEnd", &RenderSettings::fogEnd));

}  // namespace lockhaul
