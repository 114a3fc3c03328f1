/*
 * Switches a camera on and off together with this component and, in LateUpdate, recomputes the
 * camera's viewport from the component's own screen rectangle.
 */
#include "menus/model_viewport.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"

namespace lockhaul {

void ModelViewport::OnEnable() {
    if (Camera* view = camera.Get()) {
        view->SetEnabled(true);
    }
    // Places the view at once instead of leaving the old viewport until the next LateUpdate.
    LateUpdate();
}

void ModelViewport::OnDisable() {
    if (Camera* view = camera.Get()) {
        view->SetEnabled(false);
    }
}

void ModelViewport::LateUpdate() {
    Camera* view = camera.Get();
    const RectTransform* layout = gameObject().GetComponent<RectTransform>();
    if (!view || !layout) {
        return;
    }
    view->viewport = ViewportOf(layout->screenRect(), Screen::width(), Screen::height());
}

Vec4 ModelViewport::ViewportOf(const UiRect& rect, int width, int height) {
    // At least 1, so a screen size of 0 cannot cause a division by zero.
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    // The y axis flips: on a 1000 x 500 screen, a rect at (100, 50) sized 200 x 100 gives 0.1, 1 -
    // 150/500 = 0.7, 0.2, 0.2.
    return {rect.x / w, 1.0f - rect.yMax() / h, rect.width / w, rect.height / h};
}

LOCKHAUL_COMPONENT(ModelViewport, field("camera", &ModelViewport::camera));

}  // namespace lockhaul
