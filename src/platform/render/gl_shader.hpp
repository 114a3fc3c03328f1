#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lockhaul {

/// One OpenGL ES 3.0 program ("#version 300 es" shaders) with its uniform locations looked up
/// once. Needs a current GL context for every call except the constructor and Drop.
class GlShader {
public:
    GlShader() = default;
    ~GlShader() = default;
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    /// Compiles and links; false with `error` holding the driver's log when a stage fails.
    bool Build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error);
    /// Makes the program current.
    void Use() const;
    /// The location of a uniform (-1 when the program has none of that name; setting -1 is a
    /// no-op in GL).
    int Uniform(const char* name);
    bool valid() const { return program_ != 0; }
    /// Deletes the program (context current).
    void Release();
    /// Forgets the program without a GL call (the context is gone).
    void Drop();

private:
    // Looked up by the caller's text as it is: a name past the short-string size would
    // otherwise be copied to the heap on every call, every frame.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    unsigned program_ = 0;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> uniforms_;
};

}  // namespace lockhaul
