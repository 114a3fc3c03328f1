#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// What a camera clears before it draws.
enum class ClearFlags {
    SolidColor = 0,  // its viewport to `clearColor`, and the depth
    DepthOnly = 1,   // only the depth: draws over the cameras before it
    Nothing = 2,
};

/// A rectangle of a render target in pixels, origin at the bottom-left (as GL viewports are).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// A view of the world from its object's placement, looking along the object's forward (+Z)
/// with its up (+Y), through left-handed view and projection matrices (x right, y up, z into the
/// screen). Cameras draw in ascending `depth`, each into its `viewport` (x, y, width, height as
/// fractions of the window, origin bottom-left), seeing the renderers whose layer is in its
/// `cullingMask` (bit n = layer n; -1 sees everything). The main view is the camera tagged
/// "MainCamera"; a map view is an orthographic camera with a small viewport and a higher depth.
/// Headless it only holds state.
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;   // metres
    float farClip = 1000;    // metres
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height, metres
    Vec4 viewport{0, 0, 1, 1};
    float depth = 0;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color clearColor{0.55f, 0.72f, 0.86f, 1};
    int cullingMask = -1;

    /// The camera tagged "MainCamera" on an active object, else the enabled active camera with
    /// the lowest depth; null without any.
    static Camera* main();

    /// World-to-view matrix (left-handed, scale of the object ignored).
    Mat4 ViewMatrix() const;
    /// View-to-clip matrix for a view `aspect` (width / height) wide, with the far plane at
    /// `farOverride` metres when that is positive and nearer than `far`. Bad values are made
    /// safe: field of view clamped to 1..179 degrees, near at least 1 cm, far beyond near, an
    /// aspect that is not positive taken as 1.
    Mat4 ProjectionMatrix(float aspect, float farOverride = 0) const;
    /// The far plane in use: `far`, or `drawDistance` metres when positive and nearer.
    float EffectiveFar(float drawDistance) const;

    /// The viewport in pixels of a `width` x `height` target. The fractions are clamped to the
    /// target, so a viewport reaching past an edge is cut at it.
    static PixelRect ViewportPixels(Vec4 viewport, int width, int height);
    PixelRect PixelRectIn(int width, int height) const {
        return ViewportPixels(viewport, width, height);
    }
    /// Where a world point appears in this camera's viewport: x and y as fractions (0, 0 the
    /// bottom-left, 1, 1 the top-right), z its distance in front of the camera in metres
    /// (negative: behind it). `aspect` is the viewport's width / height.
    Vec3 WorldToViewportPoint(const Vec3& world, float aspect) const;
    /// Whether renderers on `layer` (0..31) are drawn by this camera; other layers never are.
    bool SeesLayer(int layer) const;
};

}  // namespace lockhaul
