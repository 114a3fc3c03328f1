/*
 * Works out a canvas's scale and sort order from its own fields, its ancestors and the current
 * screen size, caching nothing. Enabling the canvas adds it to the UiSystem and disabling removes
 * it.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {

float Canvas::scaleFactor() const {
    // Written as a negated comparison so that a NaN resolution gives 1 as well.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) {
        return 1;
    }
    const float match =
        std::isnan(matchWidthOrHeight) ? 0.5f : std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    const float logHeight = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    // On a 3840x1080 screen with the default fields the logs are 1 and 0, so the result is 2^0.5,
    // about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

int Canvas::drawSortOrder() const {
    if (overrideSorting) {
        return sortOrder;
    }
    // The nearest outer canvas answers for itself, so one that overrides sorting ends the climb.
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (const Canvas* outer = t->gameObject().GetComponent<Canvas>()) {
            return outer->drawSortOrder();
        }
    }
    return sortOrder;
}

UiRect Canvas::screenRect() const {
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::OnEnable() {
    UiSystem::Current().AddCanvas(*this);
}

void Canvas::OnDisable() {
    // Unlike OnEnable, this copes with there being no UiSystem.
    if (UiSystem* ui = Engine::Current().FindSubsystem<UiSystem>()) {
        ui->RemoveCanvas(*this);
    }
}

LOCKHAUL_COMPONENT(Canvas, field("referenceResolution", &Canvas::referenceResolution),
                   field("matchWidthOrHeight", &Canvas::matchWidthOrHeight),
                   field("sortOrder", &Canvas::sortOrder),
                   field("overrideSorting", &Canvas::overrideSorting));

}  // namespace lockhaul
