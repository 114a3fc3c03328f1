/*
 * Mirrors CPU meshes, textures, sprites and texture arrays as GL objects, uploading one when it is
 * first asked for or when its recorded version (for a sprite, file and colour) no longer matches.
 * Each lookup stamps the entry with the current frame, and EndFrame periodically deletes those
 * left unstamped too long. Rebuilds reuse the existing GL names and adjust the byte totals by the
 * difference, so the totals follow the entries. Release deletes the GL objects and then calls
 * Drop, which clears the records alone.
 */
#include "platform/render/gpu_cache.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/render/texture.hpp"
#include "platform/render/texture_layers.hpp"
#include "platform/ui/sprite.hpp"

namespace lockhaul {
namespace {

// One interleaved vertex as the shaders read it: 28 bytes, where three floats of normal would
// make it 36 (software GL reads every byte of it for each vertex it shades).
struct GpuVertex {
    // Upload describes these members to GL by offset, so a change of type or order here needs the
    // matching attribute call changed.
    Vec3 position;
    uint32_t normal;  // unit length, 10 signed bits an axis (GL_INT_2_10_10_10_REV)
    Vec2 uv;
    uint32_t color;  // RGBA8
};

// A normal packed as x, y, z in the low 30 bits, 10-bit two's complement each, scaled by 511;
// the normal is made unit length first so its axes fit.
uint32_t PackNormal(Vec3 normal) {
    const float length = glm::length(normal);
    // Written as a negated comparison so that NaN is caught as well as zero; such a normal packs
    // to the zero vector.
    if (!(length > 0) || !std::isfinite(length)) {
        return 0;
    }
    normal /= length;
    const auto axis = [](float value, int shift) {
        // An axis of 1 becomes 511 (0x1ff) and -1 becomes -511, masked to 0x201. The mask keeps a
        // negative axis from spilling its sign bits into its neighbours; (0, 1, 0) packs to
        // 0x7fc00.
        const auto steps = static_cast<int32_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 511));
        return (static_cast<uint32_t>(steps) & 0x3ffu) << shift;
    };
    return axis(normal.x, 0) | axis(normal.y, 10) | axis(normal.z, 20);
}

// An RGBA8 picture with its full mipmap chain takes about a third more than its top level.
int64_t TextureBytes(int width, int height) {
    // Widened before multiplying so large sizes do not overflow an int. A 256 x 256 picture counts
    // as 349525 bytes, against 262144 for its top level.
    return static_cast<int64_t>(width) * height * 4 * 4 / 3;
}

// Call after Upload, which sets indexCount and layerBuffer, and before the mesh's vectors are
// freed. A mesh with rejected indices counts none.
int64_t MeshBytes(const Mesh& mesh, const GpuMesh& gpu) {
    return static_cast<int64_t>(mesh.positions.size()) * sizeof(GpuVertex) +
           static_cast<int64_t>(gpu.indexCount) * sizeof(uint32_t) +
           (gpu.layerBuffer ? static_cast<int64_t>(mesh.positions.size()) : 0);
}

// A repeating picture resampled to `width` x `height` (bilinear, wrapping round its edges, so
// the tiles still meet), appended to `out`.
void AppendResampled(const Texture& texture, int width, int height,
                     std::vector<unsigned char>& out) {
    const int w = texture.width(), h = texture.height();
    const unsigned char* in = texture.pixels().data();
    if (w == width && h == height) {
        out.insert(out.end(), in, in + static_cast<size_t>(w) * h * 4);
        return;
    }
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres to pixel centres. Going from 2 rows to 4, row 0 lands at -0.25: y0 is
        // -1 and fy 0.75, so the result is a quarter of the last row and three quarters of the
        // first.
        const float sy = (static_cast<float>(y) + 0.5f) * h / height - 0.5f;
        const int y0 = static_cast<int>(std::floor(sy));
        const float fy = sy - static_cast<float>(y0);
        // The remainder of a negative number is negative in C++, hence the added h: -1 with h 2
        // gives row 1.
        const int ya = ((y0 % h) + h) % h, yb = (ya + 1) % h;
        for (int x = 0; x < width; ++x) {
            const float sx = (static_cast<float>(x) + 0.5f) * w / width - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx));
            const float fx = sx - static_cast<float>(x0);
            const int xa = ((x0 % w) + w) % w, xb = (xa + 1) % w;
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) {
                    return static_cast<float>(in[(static_cast<size_t>(py) * w + px) * 4 + c]);
                };
                const float top = at(xa, ya) + (at(xb, ya) - at(xa, ya)) * fx;
                const float bottom = at(xa, yb) + (at(xb, yb) - at(xa, yb)) * fx;
                out.push_back(static_cast<unsigned char>(std::lround(top + (bottom - top) * fy)));
            }
        }
    }
}

}  // namespace

// Fills the buffers and records the attribute layout in the vertex array. The same GL names serve
// every later upload of the mesh, and the vertex array is left unbound at the end.
void GpuCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    const size_t count = mesh.positions.size();
    // Used for both the mapped buffer and the fallback copy. It only writes to the vertices, as
    // the mapping is write-only. Attribute lists shorter than the positions are filled up with an
    // upward normal, zero texture coordinates and white.
    const auto interleave = [&mesh, count](GpuVertex* vertices) {
        for (size_t i = 0; i < count; ++i) {
            GpuVertex& v = vertices[i];
            v.position = mesh.positions[i];
            v.normal = PackNormal(i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0));
            v.uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0, 0);
            v.color = i < mesh.colors.size() ? mesh.colors[i] : 0xffffffffu;
        }
    };
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    const auto vertexBytes = static_cast<GLsizeiptr>(count * sizeof(GpuVertex));
    // Allocates the storage first, since a range can only be mapped within a buffer that already
    // has its size.
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
    // Written straight into the driver's buffer: a merged chunk's vertices are megabytes, and a
    // staging copy of them would add to the peak while the level loads.
    void* mapped = count > 0 ? glMapBufferRange(GL_ARRAY_BUFFER, 0, vertexBytes,
                                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT)
                             : nullptr;
    if (mapped) {
        interleave(static_cast<GpuVertex*>(mapped));
    }
    // The unmap runs only if the mapping succeeded. An empty mesh also comes this way, because
    // mapping zero bytes is an error in GL, and just uploads nothing.
    if (!mapped || glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) {
        // No mapping (or its contents were lost): upload from a copy of our own.
        std::vector<GpuVertex> vertices(count);
        interleave(vertices.data());
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices.data(), GL_STATIC_DRAW);
    }
    // The index buffer binding is part of the vertex array's state, so this must happen while the
    // vertex array is bound.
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
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so these four
    // must come before the layer buffer is bound below.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // The packed type requires four components; the top two bits, which PackNormal leaves at zero,
    // become w. Normalising turns 511 back into 1.0.
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, color)));
    // Layers are one byte a vertex in a buffer of their own, so meshes without them pay nothing.
    if (mesh.layers.size() == count && count > 0) {
        if (!gpu.layerBuffer) {
            glGenBuffers(1, &gpu.layerBuffer);
        }
        glBindBuffer(GL_ARRAY_BUFFER, gpu.layerBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count), mesh.layers.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(4);
        // Not normalised: layer 3 reaches the shader as 3.0, not as 3/255.
        glVertexAttribPointer(4, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1, nullptr);
    } else {
        // A mesh that had layers at an earlier upload may have none now. With the array disabled,
        // attribute 4 reads GL's constant value, which is 0 by default.
        if (gpu.layerBuffer) {
            glDeleteBuffers(1, &gpu.layerBuffer);
            gpu.layerBuffer = 0;
        }
        glDisableVertexAttribArray(4);
    }
    // Unbound so that a later index buffer binding does not change this vertex array.
    glBindVertexArray(0);
    gpu.indexCount = indicesValid ? static_cast<int>(mesh.indices.size()) : 0;
}

// Creates a texture when `existing` is 0, otherwise respecifies that one under the same name, even
// at another size. Leaves the texture bound.
unsigned GpuCache::UploadPixels(int width, int height, const unsigned char* rgba, bool repeat,
                                unsigned existing) {
    GLuint texture = existing;
    if (!texture) {
        glGenTextures(1, &texture);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Mipmaps are derived from the level just uploaded, so this has to follow every glTexImage2D;
    // the minifying filter samples them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

// The reference points into the map: adding other meshes does not move it, but it dies when
// EndFrame, Release or Drop removes the entry.
const GpuMesh& GpuCache::MeshFor(const Mesh& mesh) {
    MeshEntry& entry = meshes_[mesh.serial()];
    // The vertex array is tested too, because a new entry starts at version 0 and could match a
    // mesh that has never been uploaded.
    if (!entry.gpu.vertexArray || entry.version != mesh.version) {
        Upload(mesh, entry.gpu);
        entry.version = mesh.version;
        meshBytes_ -= entry.bytes;
        // Measured before the vectors are freed below, as the size comes from the positions.
        entry.bytes = MeshBytes(mesh, entry.gpu);
        meshBytes_ += entry.bytes;
        ++uploads_;
        // The registration stays after the upload, so a mesh filled again is freed again. The
        // version is not touched here, so the emptied mesh still matches its GPU copy; its owner
        // has to refill it before another upload, which reads these vectors.
        if (auto it = freeOnUpload_.find(mesh.serial()); it != freeOnUpload_.end()) {
            if (const std::shared_ptr<Mesh> owned = it->second.lock()) {
                // Swapped with empties: clear() alone would keep the capacity.
                std::vector<Vec3>().swap(owned->positions);
                std::vector<Vec3>().swap(owned->normals);
                std::vector<Vec2>().swap(owned->uvs);
                std::vector<uint32_t>().swap(owned->colors);
                std::vector<uint8_t>().swap(owned->layers);
                std::vector<uint32_t>().swap(owned->indices);
            }
        }
    }
    entry.lastUsed = frame_;
    return entry.gpu;
}

void GpuCache::FreeVerticesOnUpload(const std::shared_ptr<Mesh>& mesh) {
    // Held weakly, so registering a mesh does not keep it alive.
    freeOnUpload_[mesh->serial()] = mesh;
}

bool GpuCache::HoldsMesh(const Mesh& mesh) const {
    // Looks up without inserting and without stamping lastUsed, so asking does not protect a copy
    // from EndFrame.
    auto it = meshes_.find(mesh.serial());
    return it != meshes_.end() && it->second.gpu.vertexArray && it->second.version == mesh.version;
}

unsigned GpuCache::TextureFor(const Texture& texture) {
    TextureEntry& entry = textures_[texture.serial()];
    if (!entry.texture || entry.version != texture.version) {
        entry.texture = UploadPixels(texture.width(), texture.height(), texture.pixels().data(),
                                     texture.repeat, entry.texture);
        entry.version = texture.version;
        // Adds only the change in size: a new entry has bytes 0, a rebuilt one gives back its old
        // size.
        textureBytes_ += TextureBytes(texture.width(), texture.height()) - entry.bytes;
        entry.bytes = TextureBytes(texture.width(), texture.height());
        ++uploads_;
    }
    entry.lastUsed = frame_;
    return entry.texture;
}

unsigned GpuCache::TextureFor(const Sprite& sprite) {
    SpriteEntry& entry = sprites_[&sprite];
    // Entries are keyed by address, so file and colour tell whether the sprite there is still the
    // one that was uploaded.
    if (!entry.texture || entry.file != sprite.file() || !(entry.color == sprite.color())) {
        std::vector<unsigned char> rgba;
        std::string error;
        int width = sprite.width(), height = sprite.height();
        // A read that succeeds but yields the wrong number of bytes is refused too, since GL would
        // read width x height x 4 bytes from the buffer.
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

unsigned GpuCache::TextureArrayFor(const TextureLayers& layers) {
    TextureEntry& entry = arrays_[layers.serial()];
    // The set only grows and a picture's version only rises: their sum changes with either.
    uint64_t version = layers.version();
    for (const auto& texture : layers.textures()) {
        version += texture->version;
    }
    if (!entry.texture || entry.version != version) {
        if (!entry.texture) {
            glGenTextures(1, &entry.texture);
        }
        int width = 1, height = 1;
        for (const auto& texture : layers.textures()) {
            // Width and height are maximised separately: pictures of 64 x 16 and 32 x 128 give
            // layers of 64 x 128, as all layers of an array share one size.
            width = std::max(width, texture->width());
            height = std::max(height, texture->height());
        }
        const int count = std::max(1, static_cast<int>(layers.textures().size()));
        std::vector<unsigned char> rgba;
        rgba.reserve(static_cast<size_t>(width) * height * 4 * count);
        for (const auto& texture : layers.textures()) {
            AppendResampled(*texture, width, height, rgba);
        }
        // Adds one white layer when the set has no pictures, matching the count of at least 1.
        // Otherwise each picture has already appended a full layer.
        rgba.resize(static_cast<size_t>(width) * height * 4 * count, 255);
        glBindTexture(GL_TEXTURE_2D_ARRAY, entry.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, count, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
        entry.version = version;
        // Mipmaps shrink each layer but not the number of layers, so one layer's size is
        // multiplied: three of 64 x 64 take 3 x 21845 bytes.
        const int64_t bytes = TextureBytes(width, height) * count;
        textureBytes_ += bytes - entry.bytes;
        entry.bytes = bytes;
        ++uploads_;
    }
    entry.lastUsed = frame_;
    return entry.texture;
}

unsigned GpuCache::WhiteTexture() {
    // Kept outside the maps, so EndFrame does not sweep it; it lasts until Release or Drop.
    if (!white_) {
        const unsigned char white[4] = {255, 255, 255, 255};
        white_ = UploadPixels(1, 1, white, true, 0);
        ++uploads_;
    }
    return white_;
}

void GpuCache::EndFrame() {
    ++frame_;
    // Sweeps on every 120th frame only, so a copy goes at the first sweep more than 600 frames
    // after its last use: one last used at frame 119 is freed at 720, one used at 120 at 840.
    if (frame_ % 120 != 0) {
        return;
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteVertexArrays(1, &it->second.gpu.vertexArray);
            glDeleteBuffers(1, &it->second.gpu.vertexBuffer);
            glDeleteBuffers(1, &it->second.gpu.indexBuffer);
            if (it->second.gpu.layerBuffer) {
                glDeleteBuffers(1, &it->second.gpu.layerBuffer);
            }
            meshBytes_ -= it->second.bytes;
            // erase returns the next entry, so the iterator is advanced in just one of the two
            // branches.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // Generic because the maps differ in key and entry type; all it needs is an entry with
    // texture, bytes and lastUsed.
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
    sweep(arrays_);
    // Forgets registrations whose mesh has been destroyed; those of living meshes stay even when
    // their GPU copy was just swept.
    for (auto it = freeOnUpload_.begin(); it != freeOnUpload_.end();) {
        it = it->second.expired() ? freeOnUpload_.erase(it) : std::next(it);
    }
}

void GpuCache::Release() {
    for (auto& [serial, entry] : meshes_) {
        glDeleteVertexArrays(1, &entry.gpu.vertexArray);
        glDeleteBuffers(1, &entry.gpu.vertexBuffer);
        glDeleteBuffers(1, &entry.gpu.indexBuffer);
        if (entry.gpu.layerBuffer) {
            glDeleteBuffers(1, &entry.gpu.layerBuffer);
        }
    }
    for (auto& [serial, entry] : textures_) {
        glDeleteTextures(1, &entry.texture);
    }
    for (auto& [serial, entry] : arrays_) {
        glDeleteTextures(1, &entry.texture);
    }
    for (auto& [sprite, entry] : sprites_) {
        glDeleteTextures(1, &entry.texture);
    }
    if (white_) {
        glDeleteTextures(1, &white_);
    }
    // Must come last, as the names to delete are read from the maps it clears.
    Drop();
}

// Leaves freeOnUpload_ in place, so registered meshes are freed again after they are rebuilt in a
// new context. The frame and upload counters also carry on.
void GpuCache::Drop() {
    meshes_.clear();
    textures_.clear();
    sprites_.clear();
    arrays_.clear();
    white_ = 0;
    meshBytes_ = textureBytes_ = 0;
}

}  // namespace lockhaul
