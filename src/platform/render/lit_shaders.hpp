#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/gl_shader.hpp"

namespace lockhaul {

/// The lit mesh shader in the builds a frame needs, each made on first use. Software GL runs
/// both sides of every branch for every pixel (its branches only mask lanes), so what a draw
/// does not use (a texture fetch, the shadow map's tap) is left out of its build rather than
/// switched off by a uniform. Every build reads the placement from attributes 5..12 (model
/// matrix columns, tint, normal matrix columns): an instanced draw gives them per instance, any
/// other sets them once for the draw. Needs the GL context current for Get and Release.
class LitShaders {
public:
    /// Where the surface colour comes from besides the material and vertex colours.
    enum class Texturing { kPlain, kTexture, kLayers };

    /// The uniform locations of one build, looked up once (-1 for those it leaves out).
    struct Locations {
        int viewProjection = -1;
        int lightViewProjection = -1;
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
        int fogRange = -1;
        int eye = -1;
    };

    /// One build: the program, its locations, and which values shared by all builds (the
    /// light, the camera) it last received, so they are sent again only after they change.
    struct Program {
        GlShader shader;
        Locations at;
        uint64_t sharedVersion = 0;
    };

    /// The build for `texturing`, with or without the shadow map; null with `error` set when it
    /// does not compile (then it is not tried again until Release or Drop).
    Program* Get(Texturing texturing, bool shadows, std::string& error);
    /// Deletes every build (context current).
    void Release();
    /// Forgets every build without GL calls (the context is gone).
    void Drop();

    /// Builds made so far.
    int builtCount() const;

private:
    static constexpr int kCount = 3 * 2;
    static int IndexOf(Texturing texturing, bool shadows);

    std::array<Program, kCount> programs_;
    std::array<bool, kCount> failed_{};
};

}  // namespace lockhaul
