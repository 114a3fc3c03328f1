#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Camera;
struct UiRect;

/// Puts a camera's view into this interface rect (a shop item's turning model): each frame the
/// camera's viewport is set to where the rect lies on the screen, so the view follows the layout
/// on every screen shape. The camera draws only while the rect is shown.
class ModelViewport : public Component {
public:
    Ref<Camera> camera;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    /// The viewport (fractions of the screen, origin bottom-left) covering `rect` (screen
    /// pixels, origin top-left) on a `width` x `height` screen.
    static Vec4 ViewportOf(const UiRect& rect, int width, int height);
};

}  // namespace lockhaul
