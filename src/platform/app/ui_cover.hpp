#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/ui/ui_element.hpp"

namespace lockhaul {

class UiSystem;

/// What of a frame the interface hides entirely, as the loading screen hides the next scene
/// while it is built beneath it: drawing that is wasted work.
class UiCover {
public:
    /// The index of the topmost element that is a plain opaque rectangle (an image without a
    /// sprite, a fill or a widget's tint, its colour fully opaque) over the whole `width` x
    /// `height` screen. The 3D view and the elements before it are hidden behind it. Nullopt
    /// when no element covers the screen.
    static std::optional<size_t> TopCover(const std::vector<UiElement>& elements, int width,
                                          int height);
    /// Whether a press at `point` (screen pixels) is caught by an object kept across scenes
    /// rather than reaching the scene: the loader's screen, up while a scene arrives. As of the
    /// interface's last Refresh.
    static bool PersistentObjectCatchesPressAt(const UiSystem& ui, Vec2 point);
};

}  // namespace lockhaul
