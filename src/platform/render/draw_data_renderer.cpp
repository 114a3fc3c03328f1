/*
 * Draws ImGui's output with one shader, one vertex array, and one vertex and one index buffer
 * refilled for each draw list. Draw first calls Prepare, which makes the GL objects and the font
 * texture if they are not there yet. A shader that fails to build is logged once and remembered,
 * and nothing is drawn until Release or Drop clears that. Release deletes the GL objects and needs
 * their context current, while Drop only forgets their names; after either, the next Draw builds
 * everything again.
 */
#include "platform/render/draw_data_renderer.hpp"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

// The y axis is flipped on the way: on a screen 600 high, y 0 becomes 1 (top) and y 600 becomes -1
// (bottom).
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    // Pixels, origin top-left, to clip space.
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                       0.0, 1.0);
}
)";

// Font texels read as white with the coverage as alpha, so text takes the vertex color and the
// coverage only scales its alpha.
constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace

bool DrawDataRenderer::Prepare(ImFontAtlas& fonts) {
    if (failed_) {
        return false;
    }
    if (!shader_.valid()) {
        std::string error;
        if (!shader_.Build(kVertex, kFragment, error)) {
            Log::Error("The interface shader does not build: " + error);
            failed_ = true;
            return false;
        }
        glGenVertexArrays(1, &vertexArray_);
        glGenBuffers(1, &vertexBuffer_);
        glGenBuffers(1, &indexBuffer_);
        // The vertex array records the index buffer binding, and for each attribute the vertex
        // buffer bound at that moment. Both buffers must therefore be bound after it and before
        // the attribute calls.
        glBindVertexArray(vertexArray_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        const GLsizei stride = sizeof(ImDrawVert);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
        glEnableVertexAttribArray(2);
        // The color is four bytes; GL_TRUE scales them from 0..255 to 0..1, so 128 arrives as
        // about 0.5.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
        glBindVertexArray(0);
    }
    if (!fontTexture_) {
        // The atlas is coverage only: one byte a texel, read as white with that alpha. A quarter
        // of the upload and memory of the RGBA copy ImGui would otherwise make and keep.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        fonts.GetTexDataAsAlpha8(&pixels, &width, &height);
        glGenTextures(1, &fontTexture_);
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        // GL expects rows to start at multiples of four bytes by default, which would skew
        // one-byte texels whenever the width is not a multiple of four.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        // There is only level 0, and the default minifying filter wants mipmaps, without which the
        // texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // ImGui hands this id back in its draw commands, where Draw turns it into the GL name
        // again.
        fonts.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    }
    return true;
}

void DrawDataRenderer::Draw(const ImDrawData& data, ImFontAtlas& fonts, int framebufferWidth,
                            int framebufferHeight) {
    // Reset before the early return, so a frame that draws nothing reports zeros and not the last
    // frame's counts.
    stats_ = {};
    if (framebufferWidth <= 0 || framebufferHeight <= 0 || !Prepare(fonts)) {
        return;
    }
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the color factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    shader_.Use();
    glUniform1i(shader_.Uniform("uTexture"), 0);
    glUniform2f(shader_.Uniform("uScreen"), static_cast<float>(framebufferWidth),
                static_cast<float>(framebufferHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // The index size is a compile-time choice in ImGui.
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const ImVec2 origin = data.DisplayPos;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Index offsets in the commands count from the start of their own list, so each list is
        // uploaded before its commands are drawn.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback) {
                continue;  // we add no callbacks; ImGui's reset marker needs nothing either
            }
            const float x0 = command.ClipRect.x - origin.x, y0 = command.ClipRect.y - origin.y;
            const float x1 = command.ClipRect.z - origin.x, y1 = command.ClipRect.w - origin.y;
            // A negative scissor size is a GL error that would leave the previous rectangle in
            // force.
            if (x1 <= x0 || y1 <= y0 || command.ElemCount == 0) {
                continue;
            }
            // Scissor boxes count from the bottom: with a height of 600, a clip from y 100 to 150
            // starts at 450 and is 50 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(framebufferHeight - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<intptr_t>(command.GetTexID())));
            // With an index buffer bound, the last argument is a byte offset, not an address:
            // index 6 at two bytes each is 12.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), indexType,
                           reinterpret_cast<const void*>(command.IdxOffset * sizeof(ImDrawIdx)));
            stats_.CountDraw(command.ElemCount / 3);
            ++stats_.uiDrawCalls;
        }
    }
    glBindVertexArray(0);
    // A scissor left on would also limit later clears. Culling and depth testing stay off, so
    // drawing that needs them must enable them again.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// The font texture stands for all the GL objects here. Before it is made there is nothing to lose,
// so the answer is true.
bool DrawDataRenderer::Alive() const {
    return fontTexture_ == 0 || glIsTexture(fontTexture_) == GL_TRUE;
}

void DrawDataRenderer::Release() {
    shader_.Release();
    // The vertex array and both buffers are made together, so one check covers all three.
    if (vertexArray_) {
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
    }
    if (fontTexture_) {
        glDeleteTextures(1, &fontTexture_);
    }
    Drop();
}

void DrawDataRenderer::Drop() {
    shader_.Drop();
    // Lets the next Prepare try the shader again after a failure.
    failed_ = false;
    vertexArray_ = vertexBuffer_ = indexBuffer_ = fontTexture_ = 0;
}

}  // namespace lockhaul
