#pragma once

#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/render/render_settings.hpp"

namespace lockhaul {

class Engine;
class Material;
class Mesh;
class Sprite;
class StaticBatcher;
class TextureLayers;

/// One mesh to draw: geometry, look and placement.
struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Color tint{1, 1, 1, 1};
    Mat4 model{1};
    float distance = 0;  // from the camera to the bounds' centre, metres
    bool castShadows = true;
    // When not negative: draws only indexCount indices from firstIndex on.
    int indexCount = -1;
    int firstIndex = 0;
    const TextureLayers* textureLayers = nullptr;  // set: textured by the vertices' layers
    // Above one: the same mesh and look drawn at each of the view's instances from
    // firstInstance on (model and tint come from there, not from above).
    int instanceCount = 1;
    int firstInstance = 0;
};

/// One placement of an instanced draw, with its colour (the material's times the tint).
struct MeshInstance {
    Mat4 model{1};
    Color tint{1, 1, 1, 1};
};

/// One sprite to draw: a unit quad (facing -Z) placed, turned and sized by `model`.
struct SpriteDraw {
    const Sprite* sprite = nullptr;
    Color color{1, 1, 1, 1};
    Mat4 model{1};
    int sortingOrder = 0;
    float distance = 0;
};

/// What one camera draws this frame.
struct CameraView {
    const Camera* camera = nullptr;
    PixelRect rect;
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 position{0, 0, 0};
    float farPlane = 0;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color clearColor;
    std::vector<MeshDraw> opaque;         // front to back
    std::vector<MeshDraw> transparent;    // back to front
    std::vector<MeshInstance> instances;  // of the opaque draws with more than one
    std::vector<SpriteDraw> sprites;      // by sorting order, then back to front
};

/// The sun's shadow for this frame: the light's view-projection (an orthographic box around the
/// part of the world near the main camera) and the meshes inside it that cast shadows.
struct ShadowView {
    bool enabled = false;
    Mat4 lightViewProjection{1};
    std::vector<MeshDraw> casters;
    std::vector<MeshInstance> instances;  // of the casters with more than one
};

/// Everything the renderer needs for one frame, gathered from the object world without any
/// graphics call (so it is the same headless, and tested there).
struct FrameView {
    std::vector<CameraView> cameras;  // in drawing order (ascending depth)
    bool hasLight = false;
    Vec3 lightDirection{0, -1, 0};
    Color lightColor{1, 1, 1, 1};
    float lightIntensity = 1;
    float shadowStrength = 0;
    RenderSettings::Values settings;
    ShadowView shadow;
    RenderQuality quality;
    float skyTime = 0;  // seconds of game time, drifting the clouds
};

/// Gathers a frame: active, enabled cameras sorted by depth, and for each the renderers it sees —
/// on a layer in its culling mask, active and enabled, with bounds inside its view (perspective
/// cameras stop at the quality level's draw distance).
class RenderList {
public:
    /// Collects what `engine`'s cameras see with `quality` (its target size is the size of the
    /// 3D image the viewports are fractions of). With a `batcher`, opaque renderers that stand
    /// still are drawn through its merged chunks instead of one by one.
    static FrameView Collect(Engine& engine, const RenderQuality& quality,
                             StaticBatcher* batcher = nullptr);

    /// Whether a sphere (world centre and radius, metres) is at least partly inside the view
    /// volume of a view-projection matrix (GL clip space, -w..w on every axis).
    static bool SphereInView(const Mat4& viewProjection, const Vec3& center, float radius);
    /// A mesh's bounding sphere in world space under `model` (centre, radius).
    static void WorldSphere(const Mesh& mesh, const Mat4& model, Vec3& center, float& radius);
    /// The orthographic light box of a shadow: `distance` metres of world in front of an eye at
    /// `eye` looking along `forward`, seen along `lightDirection`, snapped to whole texels of a
    /// `mapSize` map so the shadows do not shimmer as the camera moves.
    static Mat4 ShadowMatrix(const Vec3& eye, const Vec3& forward, const Vec3& lightDirection,
                             float distance, int mapSize);
    /// Folds draws of the same mesh and a material alike but for its colour (whole meshes, not
    /// from a texture array) into one instanced draw each, at the place of the first; the
    /// placements and colours (material colour times tint) go to `instances`.
    /// The crates on a truck, the wheels of the cars: one call each instead of one a piece.
    static void Instance(std::vector<MeshDraw>& draws, std::vector<MeshInstance>& instances);
};

}  // namespace lockhaul
