#pragma once

#include <memory>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/ui/sprite.hpp"

namespace lockhaul {

/// Draws a sprite in the 3D world, as map icons are: a `size` metres picture tinted by `color`
/// (a plain square of `color` without a sprite), centred on its object. Flat (the default) it
/// lies in the object's local XZ plane facing up, so a map camera looking down sees it turn with
/// the object; as a `billboard` it always faces the camera. Drawn after the opaque meshes,
/// blended, in ascending `sortingOrder`. `layer` (0..31) is matched against each camera's culling
/// mask: map icons sit on a layer only the map camera sees. Switching the component off hides it.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};
    bool billboard = false;
    int layer = 0;
    int sortingOrder = 0;
};

}  // namespace lockhaul
