#pragma once

#include "platform/render/gl_shader.hpp"
#include "platform/render/render_stats.hpp"

struct ImDrawData;
struct ImFontAtlas;

namespace lockhaul {

/// Draws Dear ImGui's draw data (our UI's draw lists, the ad creatives and the developer
/// overlay) with OpenGL ES 3.0: one shader, one streamed vertex and index buffer, a scissor per
/// command, alpha blending over whatever the 3D view left. Also owns the GPU copy of the font
/// atlas, uploaded again after a lost context. Needs the GL context current for Draw and Release.
class DrawDataRenderer {
public:
    DrawDataRenderer() = default;
    ~DrawDataRenderer() = default;
    DrawDataRenderer(const DrawDataRenderer&) = delete;
    DrawDataRenderer& operator=(const DrawDataRenderer&) = delete;

    /// Draws `data` into the bound framebuffer of `framebufferHeight` pixels (the draw lists are
    /// in framebuffer pixels, origin top-left). Uploads `fonts` first when it has no GPU copy.
    void Draw(const ImDrawData& data, ImFontAtlas& fonts, int framebufferWidth,
              int framebufferHeight);
    /// Makes the GPU copy of `fonts` (and the shader) now if there is none, so that draw lists
    /// recorded before the next Draw already name the atlas texture.
    void PrepareFonts(ImFontAtlas& fonts) { Prepare(fonts); }
    /// Whether its GL objects still exist in the current context (false after the context was
    /// silently replaced, as some phones do on resume). Context current.
    bool Alive() const;
    /// What the last Draw issued (draw calls counted as the interface's).
    const RenderStats& stats() const { return stats_; }
    /// Deletes the GL objects (context current).
    void Release();
    /// Forgets the GL objects without GL calls (the context is gone).
    void Drop();

private:
    bool Prepare(ImFontAtlas& fonts);

    GlShader shader_;
    bool failed_ = false;
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned fontTexture_ = 0;
    RenderStats stats_;
};

}  // namespace lockhaul
