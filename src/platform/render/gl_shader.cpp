/*
 * Builds a GL program from two shader sources and caches its uniform locations by name. Build
 * first releases the old program, compiles both stages, links them and stores the program only on
 * success, so a failure leaves the object invalid. Uniform fills the cache on demand, and Drop
 * empties it together with the program it belongs to.
 */
#include "platform/render/gl_shader.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace lockhaul {
namespace {

GLuint Compile(GLenum stage, std::string_view source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    const GLint length = static_cast<GLint>(source.size());
    // The length is passed because a string_view need not end in a null character.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint logLength = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        // At least one zeroed byte, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<size_t>(std::max(logLength, 1)));
        glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool GlShader::Build(std::string_view vertexSource, std::string_view fragmentSource,
                     std::string& error) {
    Release();
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) {
        return false;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them once the program lets go
    // of them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint logLength = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
        std::vector<char> log(static_cast<size_t>(std::max(logLength, 1)));
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

void GlShader::Use() const {
    glUseProgram(program_);
}

int GlShader::Uniform(const char* name) {
    auto it = uniforms_.find(std::string_view(name));
    if (it == uniforms_.end()) {
        // A location of -1 is cached as well, so a missing name costs one driver query per
        // program.
        it = uniforms_.emplace(name, glGetUniformLocation(program_, name)).first;
    }
    return it->second;
}

void GlShader::Release() {
    if (program_) {
        glDeleteProgram(program_);
    }
    Drop();
}

void GlShader::Drop() {
    program_ = 0;
    // Locations belong to one linked program and must not outlive it.
    uniforms_.clear();
}

}  // namespace lockhaul
