/*
 * Draws a gathered FrameView with OpenGL ES 3: first the shadow map from the light, then each
 * camera's opaque meshes, sky, transparent meshes and sprites. The cameras draw straight to the
 * window, or to a smaller offscreen target that is stretched over it at the end. Values common to
 * many draws sit in shared_, and sharedVersion_ tells each lit program when its copies are stale,
 * so any change to shared_ needs a new version. The last bindings are remembered to skip repeated
 * GL calls, and must be forgotten whenever something binds past them. GL objects are made on first
 * use and given up through Release or Drop.
 */
#include "platform/render/scene_renderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/log.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/sprite.hpp"

namespace lockhaul {
namespace {

// Placed as in the lit shader: per instance, or by the light's matrix already multiplied by the
// draw's placement.
constexpr const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
#ifdef INSTANCED
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
#else
uniform mat4 uLightModelViewProjection;
void main() {
    gl_Position = uLightModelViewProjection * vec4(aPosition, 1.0);
}
#endif
)";

// Writes no colour: the shadow framebuffer has only a depth attachment, and depth is stored
// without any help from the shader.
constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sky behind the world: drawn after the opaque meshes at the far plane, so only the pixels
// they left are shaded. A gradient from the horizon (the fog's colour, so the far world melts
// into it) to a deeper zenith, the sun's disc and glow, and clouds on a high plane.
constexpr const char* kSkyVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec4 far = uInverseViewProjection * vec4(aPosition.xy, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(aPosition.xy, -1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(aPosition.xy, 1.0, 1.0);
}
)";

// The sun's disc fades in between cosines 0.9985 and 0.9993, about 3.1 to 2.1 degrees from its
// centre. Dividing ray.xz by ray.y finds where the ray meets a flat layer overhead; that runs to
// infinity at the horizon, so clouds start at ray.y 0.02 and fade in from nothing there.
constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uClouds;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uCloudShift;
in vec3 vRay;
out vec4 fragColor;
void main() {
    vec3 ray = normalize(vRay);
    float up = max(ray.y, 0.0);
    vec3 color = mix(uHorizon, uZenith, sqrt(up));
    float toSun = max(dot(ray, uSunDirection), 0.0);
    float glow = toSun * toSun;
    glow *= glow;
    glow *= glow * glow;  // toSun to the 12th: a soft halo
    color += uSunColor * (glow * 0.25 + smoothstep(0.9985, 0.9993, toSun));
    if (ray.y > 0.02) {
        vec2 at = ray.xz / ray.y * 0.12 + vec2(uCloudShift, 0.0);
        float cloud = texture(uClouds, at).r * smoothstep(0.02, 0.25, ray.y);
        color = mix(color, vec3(0.97, 0.98, 1.0), cloud * 0.85);
    }
    fragColor = vec4(color, 1.0);
}
)";

// Besides backing the sampler, a size above zero keeps the division for shadowTexel in Draw
// defined when shadows are off.
constexpr int kFallbackShadowSize = 16;

Vec3 Rgb(const Color& c) {
    return Vec3(c.r, c.g, c.b);
}

// The indices a draw reads from its mesh's uploaded copy: all, or its range kept inside them.
int DrawnIndexCount(const MeshDraw& draw, const GpuMesh& gpu) {
    if (draw.indexCount < 0) {
        return gpu.indexCount;
    }
    // With 36 indices, a range of 12 from index 30 is cut to 6. A range starting at 40 gives -4,
    // clamped to 0, which the callers take as nothing to draw.
    return std::clamp(std::min(draw.indexCount, gpu.indexCount - draw.firstIndex), 0,
                      gpu.indexCount);
}

// Defines go after the version line, which must come first.
std::string WithDefine(std::string_view source, std::string_view define) {
    // The sources open with their version directive, so the first newline ends it and the define
    // lands on the second line.
    const size_t line = source.find('\n') + 1;
    std::string text(source.substr(0, line));
    text.append("#define ").append(define).append("\n").append(source.substr(line));
    return text;
}

// From the light's clip space (-1..1) to the shadow map's texture space (0..1).
const Mat4 kClipToTexture(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);

}  // namespace

SceneRenderer::SceneRenderer()
    : skyTriangle_(std::make_shared<Mesh>()), quad_(MeshBuilder::Quad({1, 1})) {
    // One triangle over the whole screen (clip coordinates).
    skyTriangle_->positions = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
    // The long edge from (3, -1) to (-1, 3) is the line x + y = 2, which just touches the screen
    // corner (1, 1), so no pixel is left out and no diagonal seam crosses the image.
    skyTriangle_->indices = {0, 1, 2};
}

// The GL names held here are plain integers that destruction does not delete; call Release first,
// while the context is still current.
SceneRenderer::~SceneRenderer() = default;

// Builds the depth and sky programs once and returns whether they are usable. A failure is
// remembered in failed_, so broken shaders are logged once and not every frame; Drop clears it for
// another try.
bool SceneRenderer::Prepare() {
    if (depth_.valid() && depthInstanced_.valid() && sky_.valid()) {
        return true;
    }
    if (failed_) {
        return false;
    }
    std::string error;
    // The lit shader's builds are made as draws first need them (LitShaders).
    if (!depth_.Build(kDepthVertex, kDepthFragment, error) ||
        !depthInstanced_.Build(WithDefine(kDepthVertex, "INSTANCED"), kDepthFragment, error) ||
        !sky_.Build(kSkyVertex, kSkyFragment, error)) {
        Log::Error("The 3D shaders do not build: " + error);
        failed_ = true;
        return false;
    }
    return true;
}

// Makes or resizes the shadow map. It binds textures and framebuffers without telling the binding
// cache and leaves the window's framebuffer bound, so Draw forgets the bindings after it.
void SceneRenderer::PrepareTargets(const FrameView& frame) {
    // The shadow map: the quality level's size when shadows are on, else a tiny one so the
    // shader's shadow sampler always has a depth texture behind it.
    const int shadowSize = frame.shadow.enabled ? frame.quality.shadowMapSize : kFallbackShadowSize;
    // Storage is only specified again when the size changes, for instance when shadows are
    // switched on and 16 becomes 2048.
    if (shadowSize != shadowSize_ || !shadowTexture_) {
        if (!shadowTexture_) {
            glGenTextures(1, &shadowTexture_);
            glGenFramebuffers(1, &shadowFramebuffer_);
        }
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling compares a reference depth with the stored one and returns how much passes, so
        // linear filtering softens the edge. A 24-bit depth texture with linear filters is only
        // complete in ES 3 while this comparison is on.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_,
                               0);
        // With no colour attachment there is nothing to draw to or read from, so both colour
        // buffers are turned off.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize_ = shadowSize;
        if (frame.shadow.enabled) {
            // Clear once so a size change never shows an old map.
            glViewport(0, 0, shadowSize, shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Draws one frame and leaves the window's framebuffer bound with a full-window viewport. The
// window is cleared even when there is no camera or the shaders do not build.
void SceneRenderer::Draw(const FrameView& frame, GpuCache& cache, int windowWidth,
                         int windowHeight) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    // glClear obeys the scissor box and the depth mask, so whatever earlier drawing left there is
    // undone before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(kBackground.r, kBackground.g, kBackground.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Reset before the early return, so a frame that draws nothing reports zeros and not the last
    // frame's counts.
    stats_ = {};
    if (frame.cameras.empty() || !Prepare()) {
        return;
    }
    PrepareTargets(frame);
    ForgetBindings();
    if (frame.shadow.enabled) {
        // The shadow pass moves both framebuffer and viewport, so the window's are set again for
        // the case where no scaled target is used.
        DrawShadowMap(frame, cache);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
    }

    const int width = frame.quality.targetWidth, height = frame.quality.targetHeight;
    // A 1920x1080 window at a resolution scale of 0.5 gives a 960x540 target; at scale 1 the sizes
    // match and the extra target and the blit are skipped.
    const bool scaled = width != windowWidth || height != windowHeight;
    if (scaled) {
        // The framebuffer and its two renderbuffers are created together, so testing one name is
        // enough; a new size only replaces their storage. Renderbuffers will do because the image
        // is blitted, never sampled.
        if (!targetFramebuffer_ || width != targetWidth_ || height != targetHeight_) {
            if (!targetFramebuffer_) {
                glGenFramebuffers(1, &targetFramebuffer_);
                glGenRenderbuffers(1, &targetColor_);
                glGenRenderbuffers(1, &targetDepth_);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, targetColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      targetColor_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      targetDepth_);
            targetWidth_ = width;
            targetHeight_ = height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
        glViewport(0, 0, width, height);
        glClearColor(kBackground.r, kBackground.g, kBackground.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The shadow map stays bound on unit 1 even without shadows, so the sampler always has a
    // depth texture behind it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // Unit 0 holds material textures, unit 1 the shadow map and unit 2 texture arrays. BindTexture
    // does not choose a unit, so 0 has to be the active one whenever it runs.
    glActiveTexture(GL_TEXTURE0);
    boundLayers_ = kUnknownBinding;
    // Other code may have changed the program since the last frame, so the first lit draw has to
    // make its own current again.
    current_ = nullptr;
    shadowed_ = frame.shadow.enabled;
    // Without a light, a fixed slanting direction and a plain grey keep shapes readable. A given
    // direction must not have zero length, since normalising divides by it.
    shared_.lightDirection = frame.hasLight ? glm::normalize(frame.lightDirection)
                                            : glm::normalize(Vec3(0.3f, -1, 0.4f));
    shared_.lightColor =
        frame.hasLight ? Rgb(frame.lightColor) * frame.lightIntensity : Vec3(0.55f);
    shared_.ambient = Rgb(frame.settings.ambientColor);
    shared_.shadowStrength = frame.shadowStrength;
    shared_.shadowTexel = 1.0f / static_cast<float>(shadowSize_);
    shared_.lightViewProjection = frame.shadow.lightViewProjection;
    shared_.fogColor = Rgb(frame.settings.fogColor);
    // The pair is built so that distance * x + y runs from 0 at the fog's start to 1 at its end.
    // For 120 to 600 it is 1/480 and -0.25: 120 gives 0.25 - 0.25 = 0, and 600 gives 1.25 - 0.25 =
    // 1. The minimum of 0.001 prevents a division by zero when both ends meet.
    const float fogScale = 1.0f / std::max(frame.settings.fogEnd - frame.settings.fogStart, 0.001f);
    shared_.fogScaleOffset = Vec2(fogScale, -frame.settings.fogStart * fogScale);
    ++sharedVersion_;

    for (const CameraView& view : frame.cameras) {
        DrawCamera(frame, view, cache);
    }
    // The cameras leave the scissor test on, and it would cut the blit below to the last camera's
    // rectangle. Unbinding the vertex array keeps later buffer and attribute calls from changing a
    // mesh's own array.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied, since linear filtering is not allowed for depth. After a scaled
        // frame the window's depth buffer therefore still holds the clear value, not the scene.
        glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, windowWidth, windowHeight);
}

// Draws the casters' depth as the light sees them. PrepareTargets must have sized the map first.
void SceneRenderer::DrawShadowMap(const FrameView& frame, GpuCache& cache) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast, so single-sided meshes (signs, planes) still throw a shadow; the slope
    // offset keeps surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    const Mat4& lightViewProjection = frame.shadow.lightViewProjection;
    // Uniforms belong to their program, so the light's matrix is set once here for all instanced
    // casters. The plain program is made current last, to match instancedInUse starting out false.
    depthInstanced_.Use();
    glUniformMatrix4fv(depthInstanced_.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    depth_.Use();
    const int placement = depth_.Uniform("uLightModelViewProjection");
    bool instancedInUse = false;
    // One buffer serves the shadow pass and each camera in turn, so the instances go up just
    // before the draws whose firstInstance counts into them.
    UploadInstances(frame.shadow.instances);
    const int64_t trianglesBefore = stats_.triangles;
    for (const MeshDraw& draw : frame.shadow.casters) {
        const GpuMesh& gpu = cache.MeshFor(*draw.mesh);
        const int count = DrawnIndexCount(draw, gpu);
        if (count <= 0) {
            continue;
        }
        const bool instanced = draw.instanceCount > 1;
        if (instanced != instancedInUse) {
            (instanced ? depthInstanced_ : depth_).Use();
            instancedInUse = instanced;
            ++stats_.stateChanges;
        }
        if (!instanced) {
            // Multiplied here once per draw, so the vertex shader does one matrix product per
            // vertex and not two.
            const Mat4 lightModelViewProjection = lightViewProjection * draw.model;
            glUniformMatrix4fv(placement, 1, GL_FALSE, glm::value_ptr(lightModelViewProjection));
        }
        BindVertexArray(gpu.vertexArray, cache);
        Submit(draw, count);
        ++stats_.shadowDrawCalls;
    }
    // Submit adds to the frame's total, so the shadow pass's share is the growth since the loop
    // began.
    stats_.shadowTriangles = stats_.triangles - trianglesBefore;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    // Vertex array 0 was bound directly, so the cache's idea of the bound array is wrong until it
    // is forgotten.
    ForgetBindings();
}

// Draws one mesh with the lit shader, for the opaque and the transparent lists alike; blending,
// culling and depth writes are whatever DrawCamera has set. Empty index ranges leave early, before
// a program switch is spent on them.
void SceneRenderer::DrawMesh(const MeshDraw& draw, GpuCache& cache) {
    const GpuMesh& gpu = cache.MeshFor(*draw.mesh);
    const int indexCount = DrawnIndexCount(draw, gpu);
    if (indexCount <= 0) {
        return;
    }
    const Material& material = *draw.material;
    const bool instanced = draw.instanceCount > 1;
    LitShaders::Build build;
    // Texture layers win over the material's own texture, and a mesh with neither gets the build
    // without texturing.
    build.texturing = draw.textureLayers ? LitShaders::Texturing::kLayers
                      : material.texture ? LitShaders::Texturing::kTexture
                                         : LitShaders::Texturing::kPlain;
    build.instanced = instanced;
    build.shadows = shadowed_;
    const LitShaders::Program* program = UseLit(build);
    if (!program) {
        return;
    }
    const LitShaders::Locations& at = program->at;
    // An instanced draw's colours and placements ride on its instances.
    const Color c = instanced
                        ? Color{1, 1, 1, 1}
                        : Color{material.color.r * draw.tint.r, material.color.g * draw.tint.g,
                                material.color.b * draw.tint.b, material.color.a * draw.tint.a};
    // Instanced draws take their matrices from attributes that Submit attaches, together with the
    // shared view-projection, so there is no placement to set.
    if (!instanced) {
        SetPlacement(at, draw.model, material.lit);
    }
    glUniform4f(at.color, c.r, c.g, c.b, c.a);
    glUniform1i(at.lit, material.lit ? 1 : 0);
    glUniform2f(at.uvScale, material.textureScale.x, material.textureScale.y);
    if (build.texturing == LitShaders::Texturing::kLayers) {
        const unsigned layers = cache.TextureArrayFor(*draw.textureLayers);
        // TextureArrayFor may have just uploaded, and so changed the bindings. This check must
        // come before the comparison with boundLayers_, which could otherwise skip a bind that is
        // needed.
        if (cache.uploadCount() != uploadsSeen_) {
            uploadsSeen_ = cache.uploadCount();
            ForgetBindings();
        }
        if (layers != boundLayers_) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
            glActiveTexture(GL_TEXTURE0);
            boundLayers_ = layers;
            ++stats_.stateChanges;
        }
    } else if (build.texturing == LitShaders::Texturing::kTexture) {
        BindTexture(cache.TextureFor(*material.texture), cache);
    }
    BindVertexArray(gpu.vertexArray, cache);
    Submit(draw, indexCount);
}

// Makes the lit program for this build current and brings its shared uniforms up to date. Returns
// null when there is none, and the caller then skips its draws; a message is logged only if the
// build supplied one.
const LitShaders::Program* SceneRenderer::UseLit(const LitShaders::Build& build) {
    std::string error;
    LitShaders::Program* program = lit_.Get(build, error);
    if (!program) {
        if (!error.empty()) {
            Log::Error("The 3D shaders do not build: " + error);
        }
        return nullptr;
    }
    if (program != current_) {
        program->shader.Use();
        current_ = program;
        ++stats_.stateChanges;
    }
    // A program keeps its uniforms between uses, so they are sent only when its version is behind.
    // If a camera moves the version to 12 for its meshes and to 13 for its sprites, a program used
    // by both is filled twice, however many draws it has.
    if (program->sharedVersion != sharedVersion_) {
        const LitShaders::Locations& at = program->at;
        glUniform3fv(at.lightDirection, 1, glm::value_ptr(shared_.lightDirection));
        glUniform3fv(at.lightColor, 1, glm::value_ptr(shared_.lightColor));
        glUniform3fv(at.ambient, 1, glm::value_ptr(shared_.ambient));
        glUniform1f(at.shadowStrength, shared_.shadowStrength);
        glUniform1f(at.shadowTexel, shared_.shadowTexel);
        glUniform3fv(at.fogColor, 1, glm::value_ptr(shared_.fogColor));
        glUniform2fv(at.fogScaleOffset, 1, glm::value_ptr(shared_.fogScaleOffset));
        glUniformMatrix4fv(at.viewProjection, 1, GL_FALSE, glm::value_ptr(shared_.viewProjection));
        glUniformMatrix4fv(at.fromEyeByWindow, 1, GL_FALSE,
                           glm::value_ptr(shared_.fromEyeByWindow));
        glUniformMatrix4x3fv(at.shadowByWindow, 1, GL_FALSE,
                             glm::value_ptr(shared_.shadowByWindow));
        glUniform1i(at.fog, shared_.fog ? 1 : 0);
        program->sharedVersion = sharedVersion_;
    }
    return program;
}

// Replaces the instance buffer's contents, keeping the order because firstInstance is an index
// into it. With an empty list the old contents stay.
void SceneRenderer::UploadInstances(const std::vector<MeshInstance>& instances) {
    if (instances.empty()) {
        return;
    }
    if (!instanceBuffer_) {
        glGenBuffers(1, &instanceBuffer_);
    }
    // The normal matrices are made here, once per instance, rather than in the vertex shader
    // once per vertex.
    gpuInstances_.clear();
    // The inverse transpose keeps normals at right angles to surfaces under uneven scaling: a
    // scale of (2, 1, 1) scales normals by (0.5, 1, 1).
    for (const MeshInstance& instance : instances) {
        gpuInstances_.push_back({instance.model, instance.tint,
                                 glm::transpose(glm::inverse(glm::mat3(instance.model)))});
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(gpuInstances_.size() * sizeof(GpuInstance)),
                 gpuInstances_.data(), GL_STREAM_DRAW);
}

// Sets uniforms on whichever program is current, so UseLit has to run first with the same
// locations. Unlit draws skip the normal matrix and the inverse it costs.
void SceneRenderer::SetPlacement(const LitShaders::Locations& at, const Mat4& model, bool lit) {
    const Mat4 modelViewProjection = shared_.viewProjection * model;
    glUniformMatrix4fv(at.modelViewProjection, 1, GL_FALSE, glm::value_ptr(modelViewProjection));
    if (lit) {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(at.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    }
}

// Issues the draw call and counts it. The program and the mesh's vertex array must already be
// bound, and indexCount must come from DrawnIndexCount so that the range stays inside the mesh.
void SceneRenderer::Submit(const MeshDraw& draw, int indexCount) {
    // GL takes a byte offset into the bound index buffer here, not an address: firstIndex 6
    // becomes 24.
    const void* first =
        reinterpret_cast<const void*>(static_cast<size_t>(draw.firstIndex) * sizeof(uint32_t));
    if (draw.instanceCount <= 1) {
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, first);
        stats_.CountDraw(indexCount / 3);
        return;
    }
    // The placements are attached to the mesh's vertex array for this call only, so its other
    // draws never read them.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(GpuInstance));
    // ES 3.0 has no draw call with a first instance, so the attribute pointers themselves start at
    // that instance.
    const size_t base = static_cast<size_t>(draw.firstInstance) * sizeof(GpuInstance);
    // glVertexAttribPointer records the array buffer bound at the time of the call, hence the bind
    // above. A divisor of 1 moves the attribute on once per instance instead of once per vertex.
    const auto attach = [&](GLuint location, GLint size, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset));
        glVertexAttribDivisor(location, 1);
    };
    // A matrix attribute takes one location per column: 5 to 8 for the model, 9 for the tint and
    // 10 to 12 for the normal matrix. The model's locations must match those in kDepthVertex.
    for (GLuint column = 0; column < 4; ++column) {
        attach(5 + column, 4, offsetof(GpuInstance, model) + column * sizeof(Vec4));
    }
    attach(9, 4, offsetof(GpuInstance, tint));
    for (GLuint column = 0; column < 3; ++column) {
        attach(10 + column, 3, offsetof(GpuInstance, normalMatrix) + column * sizeof(Vec3));
    }
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, first, draw.instanceCount);
    for (GLuint location = 5; location <= 12; ++location) {
        glVertexAttribDivisor(location, 0);
        glDisableVertexAttribArray(location);
    }
    // Widened before multiplying, so large instance counts do not overflow an int. 36 indices
    // drawn 10 times count as 120 triangles.
    stats_.CountDraw(static_cast<int64_t>(indexCount / 3) * draw.instanceCount);
}

// Draws one camera's view into its rectangle of the current framebuffer. The order matters: opaque
// meshes fill the depth buffer, the sky fills what they left, and blended meshes and sprites go
// over both.
void SceneRenderer::DrawCamera(const FrameView& frame, const CameraView& view, GpuCache& cache) {
    const PixelRect& r = view.rect;
    glViewport(r.x, r.y, r.width, r.height);
    glScissor(r.x, r.y, r.width, r.height);
    // glClear ignores the viewport, so the scissor box is what keeps this camera's clear out of
    // the other cameras' rectangles. Clear flags other than the two below keep the earlier image
    // and depth.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (view.clearFlags == ClearFlags::SolidColor) {
        glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (view.clearFlags == ClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const Mat4 viewProjection = view.projection * view.view;
    shared_.viewProjection = viewProjection;
    // A pixel's window position and depth back to the world, relative to the eye, worked out in
    // double so the inverse keeps its precision far off.
    const glm::dmat4 windowToClip =
        glm::dmat4(2.0 / r.width, 0, 0, 0, 0, 2.0 / r.height, 0, 0, 0, 0, 2, 0,
                   -1 - 2.0 * r.x / r.width, -1 - 2.0 * r.y / r.height, -1, 1);
    // windowToClip undoes the viewport: with x = 100 and width = 200, window position 100 maps to
    // 1 - 1 - 1 = -1 and 300 to 3 - 1 - 1 = 1. Depth goes from 0..1 to -1..1.
    const glm::dmat4 worldByWindow =
        glm::inverse(glm::dmat4(view.projection) * glm::dmat4(view.view)) * windowToClip;
    const glm::dmat4 fromEye = glm::translate(glm::dmat4(1), -glm::dvec3(view.position));
    shared_.fromEyeByWindow = Mat4(fromEye * worldByWindow);
    // The light's box is orthographic, so neither it nor kClipToTexture changes w. The dropped
    // fourth row is thus the same as the one in fromEyeByWindow, whose w serves for both
    // divisions.
    shared_.shadowByWindow = glm::mat4x3(glm::dmat4(kClipToTexture) *
                                         glm::dmat4(shared_.lightViewProjection) * worldByWindow);
    // The map view is a plan, not a landscape: no fog.
    shared_.fog = frame.settings.fog && !view.camera->orthographic;
    ++sharedVersion_;

    glEnable(GL_DEPTH_TEST);
    // Less-or-equal, because the sky is drawn at depth exactly 1, the value the buffer is cleared
    // to; a strict comparison would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    // Front faces are clockwise on screen: our meshes wind so that cross(b - a, c - a) is the
    // outward normal, which the left-handed view shows clockwise.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    UploadInstances(view.instances);
    for (const MeshDraw& draw : view.opaque) {
        DrawMesh(draw, cache);
    }

    // The sky covers every pixel without geometry, so it is left out for cameras that keep the
    // image beneath them and for orthographic ones.
    if (view.clearFlags == ClearFlags::SolidColor && !view.camera->orthographic) {
        DrawSky(frame, view, viewProjection, cache);
    }

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the opaque depth but write none, so they cannot
    // cut out one another.
    glDepthMask(GL_FALSE);
    for (const MeshDraw& draw : view.transparent) {
        DrawMesh(draw, cache);
    }

    // Sprites show from both sides and without fog. The new version is what makes the lit programs
    // pick up the fog change.
    glDisable(GL_CULL_FACE);
    shared_.fog = false;
    ++sharedVersion_;
    if (!view.sprites.empty()) {
        DrawSprites(view, cache);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the sprites in list order as unlit, textured quads that share one mesh, so only placement,
// colour and texture change between them.
void SceneRenderer::DrawSprites(const CameraView& view, GpuCache& cache) {
    LitShaders::Build build;
    build.texturing = LitShaders::Texturing::kTexture;
    build.shadows = shadowed_;
    const LitShaders::Program* program = UseLit(build);
    if (!program) {
        return;
    }
    glUniform1i(program->at.lit, 0);
    glUniform2f(program->at.uvScale, 1, 1);
    const GpuMesh& quad = cache.MeshFor(*quad_);
    BindVertexArray(quad.vertexArray, cache);
    for (const SpriteDraw& draw : view.sprites) {
        SetPlacement(program->at, draw.model, false);
        glUniform4f(program->at.color, draw.color.r, draw.color.g, draw.color.b, draw.color.a);
        // A draw without a sprite uses the white texture, which leaves its plain colour.
        BindTexture(draw.sprite ? cache.TextureFor(*draw.sprite) : cache.WhiteTexture(), cache);
        glDrawElements(GL_TRIANGLES, quad.indexCount, GL_UNSIGNED_INT, nullptr);
        stats_.CountDraw(quad.indexCount / 3);
    }
}

void SceneRenderer::DrawSky(const FrameView& frame, const CameraView& view,
                            const Mat4& viewProjection, GpuCache& cache) {
    if (!clouds_) {
        // Drawn by tools/make_textures; without it the sky has no clouds but still its light.
        std::string error;
        clouds_ = Assets::Load<Texture>("sky_clouds", error);
        if (!clouds_) {
            std::vector<unsigned char> clear = {0, 0, 0, 0};
            // The single texel has red 0, so the shader's cloud amount is 0 and the same program
            // works without clouds.
            clouds_ = Texture::FromPixels(1, 1, std::move(clear), error);
        }
    }
    // The light's direction points away from the sun, so it is negated to point at it. The
    // fallback is the same as in Draw, so disc and shading agree.
    const Vec3 sunDirection =
        -glm::normalize(frame.hasLight ? frame.lightDirection : Vec3(0.3f, -1, 0.4f));
    const Vec3 horizon = frame.settings.fog ? Rgb(frame.settings.fogColor) : Rgb(view.clearColor);
    const Vec3 zenith = Rgb(view.clearColor) * Vec3(0.55f, 0.7f, 0.95f);
    const Vec3 sun = frame.hasLight ? Rgb(frame.lightColor) : Vec3(1, 0.95f, 0.85f);
    sky_.Use();
    glUniformMatrix4fv(sky_.Uniform("uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProjection)));
    glUniform3fv(sky_.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(sky_.Uniform("uZenith"), 1, glm::value_ptr(zenith));
    glUniform3fv(sky_.Uniform("uSunDirection"), 1, glm::value_ptr(sunDirection));
    glUniform3fv(sky_.Uniform("uSunColor"), 1, glm::value_ptr(sun));
    // The shift reaches 1, one full texture width, after 500 seconds.
    glUniform1f(sky_.Uniform("uCloudShift"), frame.skyTime * 0.002f);
    glUniform1i(sky_.Uniform("uClouds"), 0);
    BindTexture(cache.TextureFor(*clouds_), cache);
    const GpuMesh& triangle = cache.MeshFor(*skyTriangle_);
    BindVertexArray(triangle.vertexArray, cache);
    // At the far plane behind everything drawn: the depth test passes only where nothing is.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, triangle.indexCount, GL_UNSIGNED_INT, nullptr);
    stats_.CountDraw(1);
    // Culling and depth writes come back on here because the transparent pass that follows does
    // not enable culling itself.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    current_ = nullptr;  // the next lit draw makes its program current again
    ++stats_.stateChanges;
}

// Makes the next bind of each kind reach GL even if the name is unchanged. The current program is
// tracked apart, in current_.
void SceneRenderer::ForgetBindings() {
    boundTexture_ = boundVertexArray_ = boundLayers_ = kUnknownBinding;
}

// Callers pass the result of a cache lookup, so an upload made by that lookup is already in
// uploadCount() when it is compared here.
void SceneRenderer::BindTexture(unsigned texture, const GpuCache& cache) {
    // An upload binds what it uploads: what was bound before is no longer known.
    if (cache.uploadCount() != uploadsSeen_) {
        uploadsSeen_ = cache.uploadCount();
        ForgetBindings();
    }
    if (texture != boundTexture_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture_ = texture;
        ++stats_.stateChanges;
    }
}

// Applies the same upload check as BindTexture, since a mesh upload can leave another vertex array
// bound.
void SceneRenderer::BindVertexArray(unsigned vertexArray, const GpuCache& cache) {
    if (cache.uploadCount() != uploadsSeen_) {
        uploadsSeen_ = cache.uploadCount();
        ForgetBindings();
    }
    if (vertexArray != boundVertexArray_) {
        glBindVertexArray(vertexArray);
        boundVertexArray_ = vertexArray;
        ++stats_.stateChanges;
    }
}

// A 2048 shadow map counts 16,777,216 bytes and a 960x540 target 4,147,200. The target still
// counts after a return to full size, because it is kept for reuse.
int64_t SceneRenderer::targetBytes() const {
    // Depth texels of the shadow map, colour and depth of the scaled target: 4 bytes each.
    return static_cast<int64_t>(shadowSize_) * shadowSize_ * 4 +
           static_cast<int64_t>(targetWidth_) * targetHeight_ * 8;
}

// Deletes the GL objects and so needs their context to be current. Drop then zeroes the names, and
// a later Draw creates everything afresh.
void SceneRenderer::Release() {
    lit_.Release();
    depth_.Release();
    depthInstanced_.Release();
    sky_.Release();
    if (shadowTexture_) {
        glDeleteTextures(1, &shadowTexture_);
        glDeleteFramebuffers(1, &shadowFramebuffer_);
    }
    if (instanceBuffer_) {
        glDeleteBuffers(1, &instanceBuffer_);
    }
    if (targetFramebuffer_) {
        glDeleteFramebuffers(1, &targetFramebuffer_);
        glDeleteRenderbuffers(1, &targetColor_);
        glDeleteRenderbuffers(1, &targetDepth_);
    }
    Drop();
}

// Forgets the GL names without deleting them, for when the context that owned them is already
// gone. Zeroed names and sizes make the next Draw allocate again; the sky's mesh, the quad and the
// cloud texture stay, as they are not GL names.
void SceneRenderer::Drop() {
    lit_.Drop();
    depth_.Drop();
    depthInstanced_.Drop();
    sky_.Drop();
    failed_ = false;
    shadowFramebuffer_ = shadowTexture_ = 0;
    shadowSize_ = 0;
    targetFramebuffer_ = targetColor_ = targetDepth_ = 0;
    instanceBuffer_ = 0;
    targetWidth_ = targetHeight_ = 0;
}

}  // namespace lockhaul
