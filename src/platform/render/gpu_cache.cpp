#include "platform/render/gpu_cache.hpp"

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/sprite.hpp"

namespace lockhaul {
namespace {

// One interleaved vertex as the shaders read it.
struct GpuVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    uint32_t color;  // RGBA8
};

// An RGBA8 picture with its full mipmap chain takes about a third more than its top level.
int64_t TextureBytes(int width, int height) {
    return static_cast<int64_t>(width) * height * 4 * 4 / 3;
}

int64_t MeshBytes(const Mesh& mesh, const GpuMesh& gpu) {
    return static_cast<int64_t>(mesh.positions.size()) * sizeof(GpuVertex) +
           static_cast<int64_t>(gpu.indexCount) * sizeof(uint32_t);
}

}  // namespace

void GpuCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    const size_t count = mesh.positions.size();
    std::vector<GpuVertex> vertices(count);
    for (size_t i = 0; i < count; ++i) {
        GpuVertex& v = vertices[i];
        v.position = mesh.positions[i];
        v.normal = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        v.uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0, 0);
        v.color = i < mesh.colors.size() ? mesh.colors[i] : 0xffffffffu;
    }
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    // Indices past the vertices would read outside the buffer; such a mesh draws nothing.
    bool indicesValid = true;
    for (uint32_t index : mesh.indices) {
        indicesValid &= index < count;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indicesValid ? mesh.indices.size() * sizeof(uint32_t) : 0),
                 indicesValid ? mesh.indices.data() : nullptr, GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, color)));
    glBindVertexArray(0);
    gpu.indexCount = indicesValid ? static_cast<int>(mesh.indices.size()) : 0;
}

unsigned GpuCache::UploadPixels(int width, int height, const unsigned char* rgba, bool repeat,
                                unsigned existing) {
    GLuint texture = existing;
    if (!texture) {
        glGenTextures(1, &texture);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

const GpuMesh& GpuCache::MeshFor(const Mesh& mesh) {
    MeshEntry& entry = meshes_[mesh.serial()];
    if (!entry.gpu.vertexArray || entry.version != mesh.version) {
        Upload(mesh, entry.gpu);
        entry.version = mesh.version;
        meshBytes_ -= entry.bytes;
        entry.bytes = MeshBytes(mesh, entry.gpu);
        meshBytes_ += entry.bytes;
        ++uploads_;
    }
    entry.lastUsed = frame_;
    return entry.gpu;
}

unsigned GpuCache::TextureFor(const Texture& texture) {
    TextureEntry& entry = textures_[texture.serial()];
    if (!entry.texture || entry.version != texture.version) {
        entry.texture = UploadPixels(texture.width(), texture.height(), texture.pixels().data(),
                                     texture.repeat, entry.texture);
        entry.version = texture.version;
        textureBytes_ += TextureBytes(texture.width(), texture.height()) - entry.bytes;
        entry.bytes = TextureBytes(texture.width(), texture.height());
        ++uploads_;
    }
    entry.lastUsed = frame_;
    return entry.texture;
}

unsigned GpuCache::TextureFor(const Sprite& sprite) {
    SpriteEntry& entry = sprites_[&sprite];
    if (!entry.texture || entry.file != sprite.file() || !(entry.color == sprite.color())) {
        std::vector<unsigned char> rgba;
        std::string error;
        int width = sprite.width(), height = sprite.height();
        if (!sprite.ReadPixels(rgba, error) ||
            rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
            if (!error.empty()) {
                Log::Error(error);
            }
            rgba = {255, 255, 255, 255};
            width = height = 1;
        }
        entry.texture = UploadPixels(width, height, rgba.data(), false, entry.texture);
        textureBytes_ += TextureBytes(width, height) - entry.bytes;
        entry.bytes = TextureBytes(width, height);
        ++uploads_;
        entry.file = sprite.file();
        entry.color = sprite.color();
    }
    entry.lastUsed = frame_;
    return entry.texture;
}

unsigned GpuCache::WhiteTexture() {
    if (!white_) {
        const unsigned char white[4] = {255, 255, 255, 255};
        white_ = UploadPixels(1, 1, white, true, 0);
        ++uploads_;
    }
    return white_;
}

void GpuCache::EndFrame() {
    ++frame_;
    if (frame_ % 120 != 0) {
        return;
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteVertexArrays(1, &it->second.gpu.vertexArray);
            glDeleteBuffers(1, &it->second.gpu.vertexBuffer);
            glDeleteBuffers(1, &it->second.gpu.indexBuffer);
            meshBytes_ -= it->second.bytes;
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    auto sweep = [this](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (frame_ - it->second.lastUsed > kKeepFrames) {
                glDeleteTextures(1, &it->second.texture);
                textureBytes_ -= it->second.bytes;
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(textures_);
    sweep(sprites_);
}

void GpuCache::Release() {
    for (auto& [serial, entry] : meshes_) {
        glDeleteVertexArrays(1, &entry.gpu.vertexArray);
        glDeleteBuffers(1, &entry.gpu.vertexBuffer);
        glDeleteBuffers(1, &entry.gpu.indexBuffer);
    }
    for (auto& [serial, entry] : textures_) {
        glDeleteTextures(1, &entry.texture);
    }
    for (auto& [sprite, entry] : sprites_) {
        glDeleteTextures(1, &entry.texture);
    }
    if (white_) {
        glDeleteTextures(1, &white_);
    }
    Drop();
}

void GpuCache::Drop() {
    meshes_.clear();
    textures_.clear();
    sprites_.clear();
    white_ = 0;
    meshBytes_ = textureBytes_ = 0;
}

}  // namespace lockhaul
