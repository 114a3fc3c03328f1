#pragma once

#include <vector>

#include "platform/ui/ui_element.hpp"

namespace lockhaul {

/// Whether the interface hides the 3D view entirely, as the loading screen does while the next
/// scene is built beneath it: then drawing the view is wasted work.
class UiCover {
public:
    /// True when one element is a plain opaque rectangle (an image without a sprite, a fill or a
    /// widget's tint, its colour fully opaque) over the whole `width` x `height` screen.
    static bool HidesTheWorld(const std::vector<UiElement>& elements, int width, int height);
};

}  // namespace lockhaul
