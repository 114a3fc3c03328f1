/*
 * Moves a panel between an off-screen start and its rest place by easing one coordinate per frame.
 * Awake records the rest position, OpenWindow throws the moving position off by a screen size, and
 * Update brings it back step by step. Despite its name, startingPosition_ is the current position:
 * it is both the input and the result of every step, and Place copies it to the panel.
 */
#include "menus/ui_sliding.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"

namespace lockhaul {

// With t = 0.1, f is 0.03 - 0.002 = 0.028, so a step covers 2.8% of the remaining way. At t = 0
// the result stays at a, and at t = 1 it is b at once.
float UISliding::SmoothStep(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float f = -2.0f * t * t * t + 3.0f * t * t;
    return b * f + a * (1.0f - f);
}

void UISliding::Awake() {
    rectObject_ = gameObject().GetComponent<RectTransform>();
    // Without a RectTransform both positions stay at zero and Place skips its write, so the other
    // methods can still run.
    if (!rectObject_) {
        Log::Error("UISliding on " + gameObject().Path() + " needs a RectTransform; it stays put");
        return;
    }
    anchoredPosition_ = rectObject_->anchoredPosition;
    startingPosition_ = anchoredPosition_;
}

void UISliding::OnEnable() {
    OpenWindow();
}

void UISliding::OpenWindow() {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    switch (slideType) {
        case SlideType::FromBottom:
            // With a height of 1080 and y at 100 this gives -1180.
            startingPosition_.y = -h - startingPosition_.y;
            break;
        case SlideType::FromTop:
            startingPosition_.y = startingPosition_.y + h;
            break;
        case SlideType::FromLeft:
            startingPosition_.x = -w - startingPosition_.x;
            break;
        case SlideType::FromRight:
            startingPosition_.x = startingPosition_.x + w;
            break;
    }
    Place();
}

void UISliding::Update() {
    // Only the sliding coordinate is eased; the other one keeps the value taken in Awake.
    switch (slideType) {
        case SlideType::FromLeft:
        case SlideType::FromRight:
            startingPosition_.x = SmoothStep(startingPosition_.x, anchoredPosition_.x, smooth);
            break;
        case SlideType::FromBottom:
        case SlideType::FromTop:
            startingPosition_.y = SmoothStep(startingPosition_.y, anchoredPosition_.y, smooth);
            break;
    }
    Place();
}

void UISliding::closeWindow() {
    // Only the rest y changes: the panel stays visible, and a later OpenWindow slides it towards
    // this new rest position until the scene is loaded again.
    anchoredPosition_.y = 1.25f * static_cast<float>(Screen::height());
}

void UISliding::Place() {
    if (RectTransform* rect = rectObject_.Get()) {
        rect->anchoredPosition = startingPosition_;
    }
}

LOCKHAUL_COMPONENT(UISliding, field("slideType", &UISliding::slideType),
                   field("smooth", &UISliding::smooth),
                   operation("OpenWindow", &UISliding::OpenWindow),
                   operation("closeWindow", &UISliding::closeWindow));

}  // namespace lockhaul
