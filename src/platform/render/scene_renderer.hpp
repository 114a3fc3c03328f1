#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/math.hpp"
#include "platform/render/gl_shader.hpp"
#include "platform/render/lit_shaders.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/render_stats.hpp"

namespace lockhaul {

class GpuCache;
class Mesh;
class Texture;

/// Draws a gathered frame with OpenGL ES 3.0: the sun's shadow map (when the frame has one),
/// then each camera into its viewport (opaque meshes front to back, the sky behind them for a
/// perspective camera that clears to a colour, see-through meshes back to front, then sprites),
/// lit by the sun and the ambient light, fogged with distance. The frame is
/// drawn at the quality level's resolution and stretched to the window when that is smaller.
/// Needs the GL context current for Draw and Release.
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws `frame` into the window's framebuffer (`windowWidth` x `windowHeight` pixels),
    /// clearing it first. Leaves the window's framebuffer bound with a full-window viewport.
    void Draw(const FrameView& frame, GpuCache& cache, int windowWidth, int windowHeight);
    /// Builds the 3D shaders now if they are not built yet (else the first Draw with a camera
    /// does); false, with an error line once, when they do not build. Context current.
    bool PrepareShaders() { return Prepare(); }
    /// Deletes the GL objects (context current).
    void Release();
    /// Forgets the GL objects without GL calls (the context is gone); they are rebuilt on the
    /// next Draw.
    void Drop();

    /// What the last Draw issued (its gpuBytes left 0: the cache's and targetBytes() make it).
    const RenderStats& stats() const { return stats_; }
    /// Bytes held by the shadow map and the scaled 3D target.
    int64_t targetBytes() const;

    /// The colour behind everything where no camera draws (menus without a 3D view).
    static constexpr Color kBackground{0.07f, 0.08f, 0.10f, 1};

private:
    bool Prepare();
    void PrepareTargets(const FrameView& frame);
    void DrawShadowMap(const FrameView& frame, GpuCache& cache);
    void DrawCamera(const FrameView& frame, const CameraView& view, GpuCache& cache);
    void DrawMesh(const MeshDraw& draw, GpuCache& cache);
    void DrawSprites(const CameraView& view, GpuCache& cache);
    /// Makes the lit program for `build` current, with this frame's shared values; null when
    /// it does not build.
    const LitShaders::Program* UseLit(const LitShaders::Build& build);
    /// Sets the placement uniforms of a draw of one under `model` in the current lit build:
    /// multiplied into this camera's view-projection, and the normal matrix when `lit`.
    void SetPlacement(const LitShaders::Locations& at, const Mat4& model, bool lit);
    /// Loads a view's instances into the instance buffer (before its draws).
    void UploadInstances(const std::vector<MeshInstance>& instances);
    /// Issues `draw`'s call: instanced through the instance buffer when it has more than one
    /// placement.
    void Submit(const MeshDraw& draw, int indexCount);
    void DrawSky(const FrameView& frame, const CameraView& view, const Mat4& viewProjection,
                 GpuCache& cache);
    // Binds only when the object differs from the one bound, counting the change.
    void BindTexture(unsigned texture, const GpuCache& cache);
    void BindVertexArray(unsigned vertexArray, const GpuCache& cache);
    void ForgetBindings();

    // What every lit build reads alike within a frame (the light) or a camera (the view).
    struct SharedUniforms {
        Vec3 lightDirection{0, -1, 0};
        Vec3 lightColor{1, 1, 1};
        Vec3 ambient{0, 0, 0};
        float shadowStrength = 0;
        float shadowTexel = 0;
        Mat4 lightViewProjection{1};
        Vec3 fogColor{0, 0, 0};
        Vec2 fogScaleOffset{0, 0};  // the fog's amount is distance * x + y
        Mat4 viewProjection{1};
        // A pixel's window position and depth to its offset from the eye (homogeneous), and
        // to the shadow map's 0..1 (before the division by the same w).
        Mat4 fromEyeByWindow{1};
        glm::mat4x3 shadowByWindow{1};
        bool fog = false;
    };

    LitShaders lit_;
    LitShaders::Program* current_ = nullptr;  // the lit build in use, null after another program
    bool shadowed_ = false;                   // this frame samples the shadow map
    SharedUniforms shared_;
    uint64_t sharedVersion_ = 1;  // bumped whenever shared_ changes
    GlShader depth_;              // the shadow pass's, for draws of one
    GlShader depthInstanced_;     // and for instanced draws
    GlShader sky_;
    std::shared_ptr<Mesh> skyTriangle_;
    std::shared_ptr<Texture> clouds_;
    bool failed_ = false;
    std::shared_ptr<Mesh> quad_;
    unsigned shadowFramebuffer_ = 0;
    unsigned shadowTexture_ = 0;
    int shadowSize_ = 0;
    unsigned targetFramebuffer_ = 0;
    unsigned targetColor_ = 0;
    unsigned targetDepth_ = 0;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    RenderStats stats_;
    static constexpr unsigned kUnknownBinding = ~0u;
    unsigned boundTexture_ = kUnknownBinding;
    unsigned boundVertexArray_ = kUnknownBinding;
    unsigned boundLayers_ = kUnknownBinding;  // the texture array on unit 2
    unsigned instanceBuffer_ = 0;
    // An instance as the shaders read it: placement, tint and normal matrix.
    struct GpuInstance {
        Mat4 model;
        Color tint;
        glm::mat3 normalMatrix;
    };
    std::vector<GpuInstance> gpuInstances_;  // reused each frame, so it allocates only to grow
    uint64_t uploadsSeen_ = 0;
};

}  // namespace lockhaul
