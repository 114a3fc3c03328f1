#pragma once

#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class RectTransform;

/// Slides a panel in from a screen edge each time it becomes visible. Each frame covers the same
/// share of the remaining way, so the motion follows the frame rate, not the clock or the time
/// scale, and nears the rest position without ever quite reaching it (unless smooth >= 1).
class UISliding : public Component {
public:
    enum class SlideType : int32_t { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

    SlideType slideType = SlideType::FromBottom;
    /// Share parameter of the per-frame smooth step (clamped to 0..1).
    float smooth = 0;

    /// Takes the rest position from the panel; the only time it is read from the panel.
    void Awake() override;
    void OnEnable() override;
    /// One step towards the rest position.
    void Update() override;

    /// Puts the panel one screen beyond its edge (measured from where it is now), to slide in.
    void OpenWindow();
    /// Sends a vertically sliding panel up over the top edge; horizontal panels do not move.
    void closeWindow();

    /// f = 3t^2 - 2t^3 with t clamped to 0..1; returns b*f + a*(1-f).
    static float SmoothStep(float a, float b, float t);

    const Vec2& restPosition() const { return anchoredPosition_; }
    const Vec2& currentPosition() const { return startingPosition_; }

private:
    void Place();

    Ref<RectTransform> rectObject_;
    Vec2 anchoredPosition_{0, 0};
    Vec2 startingPosition_{0, 0};
};

}  // namespace lockhaul
