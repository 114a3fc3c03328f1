#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

struct UiRect;

/// Keeps the player's map camera drawing exactly inside the minimap's frame on the HUD, whatever
/// the screen's shape: each frame the camera's viewport is set to this object's rect. The map
/// camera is the child named "MapCamera" of the vehicle tagged "Player", so it turns with it.
class MinimapViewport : public Component {
public:
    void LateUpdate() override;

    /// The viewport (fractions of the screen, origin bottom-left) covering `rect` (screen
    /// pixels, origin top-left) on a `width` x `height` screen.
    static Vec4 ViewportOf(const UiRect& rect, int width, int height);
};

}  // namespace lockhaul
