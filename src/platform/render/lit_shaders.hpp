#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/gl_shader.hpp"

namespace lockhaul {

/// The lit mesh shader in the builds a frame needs, each made on first use. Software GL runs
/// both sides of every branch for every pixel (its branches only mask lanes), so what a draw
/// does not use (a texture fetch, the shadow map's tap) is left out of its build rather than
/// switched off by a uniform. Its vertex stage and the setup of every triangle run on the
/// thread that submits the frame, so they do as little as they can: a draw of one gives its
/// placement as uniforms already multiplied into the camera's matrix, only an instanced draw
/// reads placements (attributes 5..12: model matrix columns, tint, normal matrix columns) per
/// instance, and the fog and the shadow map work from the pixel's own position rather than
/// from values passed on from the vertices. Needs the GL context current for Get and Release.
class LitShaders {
public:
    /// Where the surface colour comes from besides the material and vertex colours.
    enum class Texturing { kPlain, kTexture, kLayers };

    /// What one build does.
    struct Build {
        Texturing texturing = Texturing::kPlain;
        bool instanced = false;  // placements per instance, else the draw's uniforms
        bool shadows = false;    // the shadow map's tap
    };

    /// The uniform locations of one build, looked up once (-1 for those it leaves out).
    struct Locations {
        int viewProjection = -1;       // an instanced build's
        int modelViewProjection = -1;  // a build for draws of one: view-projection x placement
        int normalMatrix = -1;         // and the placement's normal matrix
        int uvScale = -1;
        int color = -1;
        int lit = -1;
        int lightDirection = -1;
        int lightColor = -1;
        int ambient = -1;
        int shadowStrength = -1;
        int shadowTexel = -1;
        int fog = -1;
        int fogColor = -1;
        int fogScaleOffset = -1;
        int fromEyeByWindow = -1;  // a pixel's window position to its offset from the eye
        int shadowByWindow = -1;   // and to the shadow map
    };

    /// One build: the program, its locations, and which values shared by all builds (the
    /// light, the camera) it last received, so they are sent again only after they change.
    struct Program {
        GlShader shader;
        Locations at;
        uint64_t sharedVersion = 0;
    };

    /// The program for `build`; null with `error` set when it does not compile (then it is not
    /// tried again until Release or Drop).
    Program* Get(const Build& build, std::string& error);
    /// Deletes every build (context current).
    void Release();
    /// Forgets every build without GL calls (the context is gone).
    void Drop();

    /// Builds made so far.
    int builtCount() const;

private:
    static constexpr int kCount = 3 * 2 * 2;
    static int IndexOf(const Build& build);

    std::array<Program, kCount> programs_;
    std::array<bool, kCount> failed_{};
};

}  // namespace lockhaul
