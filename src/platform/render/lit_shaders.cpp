/*
 * Makes the variants of the lit mesh shader from one vertex and one fragment source, prefixing
 * both with the defines that a Build asks for. Get turns the Build into a slot number shared by
 * programs_ and failed_, then returns the program already there or compiles it, looks up its
 * uniforms and ties its samplers to fixed texture units. Release and Drop empty the slots, after
 * which Get fills them again on demand.
 */
#include "platform/render/lit_shaders.hpp"

#include <GLES3/gl3.h>

namespace lockhaul {
namespace {

// The texture coordinate outputs stand under the same conditions as the fragment stage's inputs,
// so both stages must come from the same Build or they will not link. The normal may leave here at
// any length, since the fragment stage normalizes it after interpolation.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aLayer;
#ifdef INSTANCED
// The placement, tint and normal matrix of each instance.
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
layout(location = 9) in vec4 aTint;
layout(location = 10) in vec3 aNormalMatrix0;
layout(location = 11) in vec3 aNormalMatrix1;
layout(location = 12) in vec3 aNormalMatrix2;
uniform mat4 uViewProjection;
#else
// The draw's placement, multiplied into the view-projection once per draw, not per vertex.
uniform mat4 uModelViewProjection;
uniform mat3 uNormalMatrix;
#endif
uniform vec2 uUvScale;
// Each value passed on costs software GL its setup on every triangle, so only what cannot be
// had otherwise is: the fog and the shadow map find the world position from the pixel.
out vec4 vColor;
out vec3 vNormal;
#if defined(LAYERS)
out vec3 vUvLayer;  // the layer is the same on all three corners, so it interpolates to itself
#elif defined(TEXTURE)
out vec2 vUv;
#endif
void main() {
#ifdef INSTANCED
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vColor = aColor * aTint;
    vNormal = mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * aNormal;
#else
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
    vColor = aColor;
    vNormal = uNormalMatrix * aNormal;
#endif
#if defined(LAYERS)
    vUvLayer = vec3(aUv * uUvScale, aLayer);
#elif defined(TEXTURE)
    vUv = aUv * uUvScale;
#endif
}
)";

// Points outside the shadow map count as fully lit. The depth bias keeps a surface from shadowing
// itself: it is uShadowTexel times 1 where the surface faces the light and times 4 where it is
// edge-on. Strength scales only the diffuse part: at 0.75 a fully shadowed pixel keeps 0.25 of it,
// with ambient and sky untouched. Normals of back faces are flipped, so both sides of a sheet take
// light. Fog is mixed in after lighting, so unlit surfaces fade too, and alpha is left alone.
constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
precision mediump sampler2DArray;
uniform sampler2D uTexture;
uniform sampler2DArray uTextureLayers;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform bool uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform bool uFog;
uniform vec3 uFogColor;
// The fog's amount is distance * x + y: 0 where it starts, 1 where it ends.
uniform vec2 uFogScaleOffset;
// From the pixel (gl_FragCoord, with its depth) to its offset from the eye, and to the shadow
// map's 0..1, each before the division by the same w: the camera's projection undone.
uniform mat4 uFromEyeByWindow;
uniform mat4x3 uShadowByWindow;
in vec4 vColor;
in vec3 vNormal;
#if defined(LAYERS)
in vec3 vUvLayer;
#elif defined(TEXTURE)
in vec2 vUv;
#endif
out vec4 fragColor;

#ifdef SHADOWS
// 0 in full shadow, 1 in full light: one tap of the shadow map, whose linear filter already
// blends the four nearest depth comparisons (more taps cost too much on software GL).
float Lightness(vec3 normal, vec3 p) {
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) {
        return 1.0;
    }
    float slope = 1.0 - clamp(dot(normal, -uLightDirection), 0.0, 1.0);
    float bias = uShadowTexel * (1.0 + 3.0 * slope);
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}
#endif

void main() {
    vec4 base = uColor * vColor;
#if defined(LAYERS)
    base *= texture(uTextureLayers, vUvLayer);
#elif defined(TEXTURE)
    base *= texture(uTexture, vUv);
#endif
    vec3 color = base.rgb;
    vec4 window = vec4(gl_FragCoord.xyz, 1.0);
    vec4 fromEye = uFromEyeByWindow * window;
    float perW = 1.0 / fromEye.w;
    if (uLit) {
        vec3 normal = normalize(vNormal);
        if (!gl_FrontFacing) {
            normal = -normal;
        }
        float diffuse = max(dot(normal, -uLightDirection), 0.0);
#ifdef SHADOWS
        float lightness = Lightness(normal, uShadowByWindow * window * perW);
        float light = mix(1.0, lightness, uShadowStrength);
#else
        float light = 1.0;
#endif
        // A little light from the sky on faces turned up keeps shadowed sides readable.
        float sky = 0.15 * (normal.y * 0.5 + 0.5);
        color = base.rgb * (uAmbient + sky + uLightColor * diffuse * light);
    }
    if (uFog) {
        float distance = length(fromEye.xyz) * perW;
        float amount = clamp(distance * uFogScaleOffset.x + uFogScaleOffset.y, 0.0, 1.0);
        color = mix(color, uFogColor, amount);
    }
    fragColor = vec4(color, base.a);
}
)";

// The version line first, then this build's defines, then the shared source.
std::string Source(const char* body, const LitShaders::Build& build) {
    // GLSL takes the version only at the very start, and a define affects only the text after it,
    // so the body must come last.
    std::string text = "#version 300 es\n";
    // kPlain adds neither define, which leaves out both the texture coordinates and the fetch.
    if (build.texturing == LitShaders::Texturing::kTexture) {
        text += "#define TEXTURE\n";
    } else if (build.texturing == LitShaders::Texturing::kLayers) {
        text += "#define LAYERS\n";
    }
    if (build.instanced) {
        text += "#define INSTANCED\n";
    }
    if (build.shadows) {
        text += "#define SHADOWS\n";
    }
    return text + body;
}

}  // namespace

// Packs the three choices into one number without gaps: kLayers (2), instanced, without shadows
// gives (2 * 2 + 1) * 2 + 0 = 10, and the highest is 11. Another Texturing value needs the 3 in
// kCount raised, or the index runs past the arrays.
int LitShaders::IndexOf(const Build& build) {
    return (static_cast<int>(build.texturing) * 2 + (build.instanced ? 1 : 0)) * 2 +
           (build.shadows ? 1 : 0);
}

// The result points into programs_, so this object keeps ownership, and the shader behind it is
// gone after Release or Drop.
LitShaders::Program* LitShaders::Get(const Build& build, std::string& error) {
    const int index = IndexOf(build);
    Program& program = programs_[static_cast<size_t>(index)];
    if (program.shader.valid()) {
        return &program;
    }
    // Without this flag a broken build would be compiled again at every draw that asks for it. The
    // compiler's own message comes only from the first failure; later calls get this general one.
    if (failed_[static_cast<size_t>(index)]) {
        error = "the lit shader did not build";
        return nullptr;
    }
    if (!program.shader.Build(Source(kLitVertex, build), Source(kLitFragment, build), error)) {
        failed_[static_cast<size_t>(index)] = true;
        return nullptr;
    }
    GlShader& s = program.shader;
    Locations& at = program.at;
    // Every name is looked up in every build. GL ignores a value sent to location -1, so a caller
    // may set a uniform that this build leaves out.
    at.viewProjection = s.Uniform("uViewProjection");
    at.modelViewProjection = s.Uniform("uModelViewProjection");
    at.normalMatrix = s.Uniform("uNormalMatrix");
    at.uvScale = s.Uniform("uUvScale");
    at.color = s.Uniform("uColor");
    at.lit = s.Uniform("uLit");
    at.lightDirection = s.Uniform("uLightDirection");
    at.lightColor = s.Uniform("uLightColor");
    at.ambient = s.Uniform("uAmbient");
    at.shadowStrength = s.Uniform("uShadowStrength");
    at.shadowTexel = s.Uniform("uShadowTexel");
    at.fog = s.Uniform("uFog");
    at.fogColor = s.Uniform("uFogColor");
    at.fogScaleOffset = s.Uniform("uFogScaleOffset");
    at.fromEyeByWindow = s.Uniform("uFromEyeByWindow");
    at.shadowByWindow = s.Uniform("uShadowByWindow");
    // A slot filled again after Release or Drop still holds the version its former program had
    // received. The new program has received nothing, so the shared values must be sent again.
    program.sharedVersion = 0;
    // The texture units never change: set them once, leaving the caller's program current.
    GLint current = 0;
    // glUniform1i writes to the program in use, so this one has to be made current for a moment.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    s.Use();
    // Samplers all start at unit 0, and GL refuses to draw when samplers of different types share
    // a unit, so each type gets its own.
    glUniform1i(s.Uniform("uTexture"), 0);
    glUniform1i(s.Uniform("uShadowMap"), 1);
    glUniform1i(s.Uniform("uTextureLayers"), 2);
    glUseProgram(static_cast<GLuint>(current));
    return &program;
}

int LitShaders::builtCount() const {
    int count = 0;
    for (const Program& program : programs_) {
        count += program.shader.valid() ? 1 : 0;
    }
    return count;
}

// The locations stay behind in their slots, but Get looks them all up again before it returns a
// rebuilt program.
void LitShaders::Release() {
    for (Program& program : programs_) {
        program.shader.Release();
    }
    failed_.fill(false);
}

// The ids died with their context and could name other objects in a new one, so they must not be
// deleted here.
void LitShaders::Drop() {
    for (Program& program : programs_) {
        program.shader.Drop();
    }
    failed_.fill(false);
}

}  // namespace lockhaul
