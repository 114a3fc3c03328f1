/*
 * Turns a quality level and a window size into render numbers that are always usable: each input
 * is checked and clamped before anything is derived from it.
 */
#include "platform/render/render_quality.hpp"

#include <algorithm>
#include <cmath>

namespace lockhaul {

RenderQuality RenderQuality::For(const QualityLevel& level, int windowWidth, int windowHeight) {
    RenderQuality quality;
    const float scale = std::isfinite(level.resolutionScale)
                            ? std::clamp(level.resolutionScale, 0.25f, 1.0f)
                            : 1.0f;
    quality.targetWidth =
        std::max(1, static_cast<int>(std::lround(std::max(windowWidth, 1) * scale)));
    quality.targetHeight =
        std::max(1, static_cast<int>(std::lround(std::max(windowHeight, 1) * scale)));
    quality.drawDistance =
        std::isfinite(level.drawDistance) && level.drawDistance > 0 ? level.drawDistance : 0;
    if (level.shadows && level.shadowMapSize >= 1) {
        // The loop only doubles, so a size of 100 still gets 256, and 3000 ends at 2048 because
        // 4096 exceeds it.
        int size = 256;
        while (size * 2 <= std::min(level.shadowMapSize, 4096)) {
            size *= 2;
        }
        quality.shadows = true;
        quality.shadowMapSize = size;
        // Shadows never reach past the draw distance; 0 means unlimited and must not enter the
        // min.
        quality.shadowDistance = quality.drawDistance > 0
                                     ? std::min(kMaxShadowDistance, quality.drawDistance)
                                     : kMaxShadowDistance;
    }
    return quality;
}

}  // namespace lockhaul
