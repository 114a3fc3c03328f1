#pragma once

#include "platform/engine/application.hpp"

namespace lockhaul {

/// What the renderer does under one engine quality level for a window of a given size: the
/// size of the 3D image (the window's pixels times the level's resolution scale, then stretched
/// to the window), whether shadows are drawn and at which shadow map size, and how far the world
/// is drawn (cameras cut their far plane there and fog ends there).
struct RenderQuality {
    int targetWidth = 1;
    int targetHeight = 1;
    bool shadows = false;
    int shadowMapSize = 0;
    float drawDistance = 0;    // metres; 0 means no limit
    float shadowDistance = 0;  // metres from the main camera that shadows reach

    /// The settings for `level` in a `windowWidth` x `windowHeight` window. The resolution scale
    /// is clamped to 0.25..1 and the target is at least 1x1; the shadow map size is rounded down
    /// to a power of two in 256..4096 (shadows off when the level has none or a size under 1); a
    /// draw distance that is not positive and finite means no limit.
    static RenderQuality For(const QualityLevel& level, int windowWidth, int windowHeight);
    /// The same for the engine's current quality level.
    static RenderQuality Current(int windowWidth, int windowHeight) {
        return For(Application::CurrentQuality(), windowWidth, windowHeight);
    }

    static constexpr float kMaxShadowDistance = 90;
};

}  // namespace lockhaul
