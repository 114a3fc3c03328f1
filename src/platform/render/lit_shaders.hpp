#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/gl_shader.hpp"

namespace lockhaul {

/// The lit mesh shader in the builds a frame needs, each made on first use. Software GL runs
/// both sides of every branch for every pixel (its branches only mask lanes), so what a draw
/// does not use (a texture fetch, the shadow map's tap, the light, the fog) is left out of its
/// build rather than switched off by a uniform. Its vertex stage runs on the thread that
/// submits the frame, so it does as little as it can per vertex: a draw of one gives its
/// placement as uniforms already multiplied into the camera's and the light's matrices, and
/// only an instanced draw reads placements (attributes 5..12: model matrix columns, tint,
/// normal matrix columns) per instance. Needs the GL context current for Get and Release.
class LitShaders {
public:
    /// Where the surface colour comes from besides the material and vertex colours.
    enum class Texturing { kPlain, kTexture, kLayers };

    /// What one build does.
    struct Build {
        Texturing texturing = Texturing::kPlain;
        bool instanced = false;  // placements per instance, else the draw's uniforms
        bool lit = true;         // sun, sky and ambient light; else the colour as it is
        bool shadows = false;    // the shadow map's tap (only lit builds take it)
        bool fog = false;        // faded with distance into the fog colour
    };

    /// The uniform locations of one build, looked up once (-1 for those it leaves out).
    struct Locations {
        // An instanced build's: the camera's view-projection, and world to shadow map (0..1).
        int viewProjection = -1;
        int shadowFromWorld = -1;
        int eye = -1;
        // A build for draws of one: the draw's placement into clip space, into the offset
        // from the eye (for the fog), into the shadow map, and its normal matrix.
        int modelViewProjection = -1;
        int modelFromEye = -1;
        int modelShadow = -1;
        int normalMatrix = -1;
        int uvScale = -1;
        int color = -1;
        int lightDirection = -1;
        int lightColor = -1;
        int ambient = -1;
        int shadowStrength = -1;
        int shadowTexel = -1;
        int fogColor = -1;
        int fogScaleOffset = -1;
    };

    /// One build: the program, its locations, and which values shared by all builds (the
    /// light, the camera) it last received, so they are sent again only after they change.
    struct Program {
        GlShader shader;
        Locations at;
        uint64_t sharedVersion = 0;
    };

    /// The program for `build` (shadows ignored when it is unlit); null with `error` set when
    /// it does not compile (then it is not tried again until Release or Drop).
    Program* Get(const Build& build, std::string& error);
    /// Deletes every build (context current).
    void Release();
    /// Forgets every build without GL calls (the context is gone).
    void Drop();

    /// Builds made so far.
    int builtCount() const;

private:
    static constexpr int kCount = 3 * 2 * 2 * 2 * 2;
    static int IndexOf(const Build& build);

    std::array<Program, kCount> programs_;
    std::array<bool, kCount> failed_{};
};

}  // namespace lockhaul
