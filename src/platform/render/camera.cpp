/*
 * Chooses the main camera and turns a camera's fields into matrices, pixel rectangles and layer
 * tests. The fields can hold any number, so they are checked where they are used and never
 * corrected in place. The projection takes its far plane from EffectiveFar, and the
 * world-to-viewport mapping runs through the same view and projection matrices that callers get.
 */
#include "platform/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

Camera* Camera::main() {
    if (!Engine::HasCurrent()) {
        return nullptr;
    }
    Engine& engine = Engine::Current();
    for (GameObject* object : engine.FindAllWithTag("MainCamera")) {
        for (Camera* camera : object->GetComponents<Camera>()) {
            if (camera->enabled()) {
                return camera;
            }
        }
    }
    // Reached only when no tagged object has an enabled camera. The strict comparison keeps the
    // first one found among equal depths.
    Camera* best = nullptr;
    for (Camera* camera : engine.FindObjectsOfType<Camera>()) {
        if (camera->isActiveAndEnabled() && (!best || camera->depth < best->depth)) {
            best = camera;
        }
    }
    return best;
}

Mat4 Camera::ViewMatrix() const {
    const Vec3 eye = transform().position();
    return glm::lookAtLH(eye, eye + transform().forward(), transform().up());
}

float Camera::EffectiveFar(float drawDistance) const {
    const float nearPlane = std::max(Finite(nearClip, 0.3f), 0.01f);
    float farPlane = Finite(farClip, 1000);
    if (drawDistance > 0 && drawDistance < farPlane) {
        farPlane = drawDistance;
    }
    // Far equal to near would divide by zero in the projection. With near 0.3, a draw distance of
    // 0.1 is raised to 0.3 * 1.001 + 0.001 = 0.3013.
    return std::max(farPlane, nearPlane * 1.001f + 0.001f);
}

Mat4 Camera::ProjectionMatrix(float aspect, float farOverride) const {
    // The negated test catches NaN along with zero and negative values.
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        aspect = 1;
    }
    const float nearPlane = std::max(Finite(nearClip, 0.3f), 0.01f);
    const float farPlane = EffectiveFar(farOverride);
    if (orthographic) {
        // The sign is dropped so that a negative size does not flip the picture, and the floor
        // keeps the view from having no height.
        const float h = std::max(std::abs(Finite(orthographicSize, 5)), 0.001f);
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    const float fov = std::clamp(Finite(fieldOfView, 60), 1.0f, 179.0f);
    // The NO variants map depth to -1..1, which is GL's clip range.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane);
}

PixelRect Camera::ViewportPixels(Vec4 viewport, int width, int height) {
    auto fraction = [](float value) { return std::clamp(Finite(value, 0), 0.0f, 1.0f); };
    const float vx = Finite(viewport.x, 0), vy = Finite(viewport.y, 0);
    const float x0 = fraction(vx), y0 = fraction(vy);
    // The sum is taken before clamping, so x -0.25 with width 0.5 covers 0..0.25, not 0..0.5.
    const float x1 = fraction(vx + Finite(viewport.z, 0));
    const float y1 = fraction(vy + Finite(viewport.w, 0));
    const int w = std::max(width, 0), h = std::max(height, 0);
    PixelRect rect;
    rect.x = static_cast<int>(std::lround(x0 * w));
    rect.y = static_cast<int>(std::lround(y0 * h));
    // Edges are rounded, not sizes, so neighbours meet without gap or overlap: two halves of 101
    // pixels become 0..51 and 51..101.
    rect.width = std::max(0, static_cast<int>(std::lround(x1 * w)) - rect.x);
    rect.height = std::max(0, static_cast<int>(std::lround(y1 * h)) - rect.y);
    return rect;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world, float aspect) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix(aspect) * view;
    // In perspective, w is 0 in the camera's own plane, and the floor keeps the division finite.
    // Behind the camera w is negative and mirrors x and y, so check z before using them.
    const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

bool Camera::SeesLayer(int layer) const {
    // A shift by a negative count or by 32 and more is undefined.
    if (layer < 0 || layer > 31) {
        return false;
    }
    return (static_cast<unsigned>(cullingMask) >> layer) & 1u;
}

LOCKHAUL_COMPONENT(Camera, field("fieldOfView", &Camera::fieldOfView),
                   field("near", &Camera::nearClip), field("far", &Camera::farClip),
                   field("orthographic", &Camera::orthographic),
                   field("orthographicSize", &Camera::orthographicSize),
                   field("viewport", &Camera::viewport), field("depth", &Camera::depth),
                   field("clearFlags", &Camera::clearFlags),
                   field("clearColor", &Camera::clearColor),
                   field("cullingMask", &Camera::cullingMask));

}  // namespace lockhaul
