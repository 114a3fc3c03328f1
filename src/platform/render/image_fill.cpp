#include "platform/render/image_fill.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lockhaul {
namespace {

float Clamp01(float value) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// The point of the unit rect's edge in direction `angle` from its centre, the angle turning
// clockwise on the screen from straight down.
Vec2 RimPoint(float angle) {
    const Vec2 direction(-std::sin(angle), std::cos(angle));
    const float reach = 0.5f / std::max(std::abs(direction.x), std::abs(direction.y));
    return Vec2(0.5f) + direction * reach;
}

}  // namespace

void ImageFill::Cut(FillMethod method, int origin, float amount, UiRect& rect, Vec2& uvMin,
                    Vec2& uvMax) {
    const float a = Clamp01(amount);
    if (method == FillMethod::Horizontal) {
        const float shown = rect.width * a;
        const float uvShown = (uvMax.x - uvMin.x) * a;
        if (origin == 1) {
            rect.x += rect.width - shown;
            uvMin.x = uvMax.x - uvShown;
        } else {
            uvMax.x = uvMin.x + uvShown;
        }
        rect.width = shown;
    } else if (method == FillMethod::Vertical) {
        const float shown = rect.height * a;
        const float uvShown = (uvMax.y - uvMin.y) * a;
        if (origin == 1) {
            uvMax.y = uvMin.y + uvShown;  // from the top down
        } else {
            rect.y += rect.height - shown;  // from the bottom up
            uvMin.y = uvMax.y - uvShown;
        }
        rect.height = shown;
    }
}

std::vector<Vec2> ImageFill::RadialFan(int origin, float amount, bool clockwise) {
    const float a = Clamp01(amount);
    if (a <= 0) {
        return {};
    }
    // Start angles, clockwise from straight down: bottom, right, top, left.
    const int start = ((origin % 4) + 4) % 4;
    const float startAngles[4] = {0, 1.5f * kPi, kPi, 0.5f * kPi};
    const float from = startAngles[start];
    const float sweep = 2 * kPi * a;
    const float sign = clockwise ? 1.0f : -1.0f;
    std::vector<float> steps = {0, sweep};
    // The corners lie at odd multiples of 45 degrees from straight down.
    for (int k = 0; k < 8; ++k) {
        const float corner = kPi * (0.25f + 0.5f * static_cast<float>(k));
        float offset = sign * (corner - from);
        offset = std::fmod(offset + 4 * kPi, 2 * kPi);
        if (offset > 0 && offset < sweep) {
            steps.push_back(offset);
        }
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    std::vector<Vec2> fan = {Vec2(0.5f)};
    for (float step : steps) {
        fan.push_back(RimPoint(from + sign * step));
    }
    return fan;
}

}  // namespace lockhaul
