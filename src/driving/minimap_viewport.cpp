/*
 * Fits the map camera's viewport to this object's screen rect in LateUpdate. The camera is looked
 * up anew each frame, and its viewport stays as it was when the frame, player or camera is not
 * found.
 */
#include "driving/minimap_viewport.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"

namespace lockhaul {

Vec4 MinimapViewport::ViewportOf(const UiRect& rect, int width, int height) {
    // At least one pixel, so a zero-sized screen cannot divide by zero.
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // Y flips: a bottom edge at pixel 150 of 500 gives 1 - 0.3 = 0.7.
    return Vec4(rect.x / w, 1.0f - rect.yMax() / h, rect.width / w, rect.height / h);
}

void MinimapViewport::LateUpdate() {
    const RectTransform* frame = gameObject().GetComponent<RectTransform>();
    GameObject* player = Engine::Current().FindWithTag("Player");
    Transform* mapObject = player ? player->transform().Find("MapCamera") : nullptr;
    Camera* map = mapObject ? mapObject->gameObject().GetComponent<Camera>() : nullptr;
    if (!frame || !map) {
        return;
    }
    map->viewport = ViewportOf(frame->screenRect(), Screen::width(), Screen::height());
}

LOCKHAUL_COMPONENT(MinimapViewport);

}  // namespace lockhaul
