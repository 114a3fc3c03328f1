#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/math.hpp"

namespace lockhaul {

class Mesh;
class Sprite;
class Texture;
class TextureLayers;

/// A mesh on the GPU: vertex array with positions (location 0), normals (1, packed to 10 bits
/// an axis), texture coordinates (2), colours (3, white when the mesh has none), texture array
/// layers (4, from a buffer of their own only for meshes that have them, else 0), and 32-bit
/// indices.
struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned layerBuffer = 0;
    int indexCount = 0;
};

/// The GPU copies of meshes, textures and sprites, made when first drawn and rebuilt when the
/// CPU side changes. Everything in it can be dropped (after the graphics context was lost, as on
/// a phone sent to the background) and is then rebuilt from the CPU copies on the next draw.
/// Copies unused for a while are freed, so a level's meshes do not outlive it on the GPU.
/// Every call except Drop needs the GL context current.
class GpuCache {
public:
    GpuCache() = default;
    ~GpuCache() = default;
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// The GPU copy of `mesh` (made or rebuilt as needed).
    const GpuMesh& MeshFor(const Mesh& mesh);
    /// Whether the GPU copy of `mesh` at its current version is held now.
    bool HoldsMesh(const Mesh& mesh) const;
    /// For a mesh nothing reads on the CPU once it is on the GPU (a merged chunk, whose owner
    /// can build it again): its vertices and indices are freed each time it is uploaded.
    void FreeVerticesOnUpload(const std::shared_ptr<Mesh>& mesh);
    /// The GL texture of `texture`, with mipmaps; repeating or clamped as the texture says.
    unsigned TextureFor(const Texture& texture);
    /// The GL texture of a sprite's picture (clamped, mipmapped); a sprite whose file cannot be
    /// read any more is drawn white, with one error line.
    unsigned TextureFor(const Sprite& sprite);
    /// The GL 2D array texture of `layers` (mipmapped, repeating), every layer at the largest
    /// picture's size; rebuilt when a layer is added or a picture changes.
    unsigned TextureArrayFor(const TextureLayers& layers);
    /// A 1x1 white texture, for surfaces without one.
    unsigned WhiteTexture();
    /// Call once per drawn frame: frees copies unused for kKeepFrames frames.
    void EndFrame();
    /// Deletes every GPU copy (context current).
    void Release();
    /// Forgets every GPU copy without a GL call: the context that held them is gone.
    void Drop();

    size_t meshCount() const { return meshes_.size(); }
    /// Bytes of vertex and index buffers and of textures (with their mipmaps) held now.
    int64_t bytes() const { return meshBytes_ + textureBytes_; }
    /// Counts every upload, each of which leaves its own buffer or texture bound.
    uint64_t uploadCount() const { return uploads_; }
    size_t textureCount() const { return textures_.size() + sprites_.size(); }

    static constexpr long long kKeepFrames = 600;

private:
    struct MeshEntry {
        GpuMesh gpu;
        int64_t bytes = 0;
        uint64_t version = 0;
        long long lastUsed = 0;
    };
    struct TextureEntry {
        unsigned texture = 0;
        int64_t bytes = 0;
        uint64_t version = 0;
        long long lastUsed = 0;
    };
    struct SpriteEntry {
        unsigned texture = 0;
        int64_t bytes = 0;
        std::filesystem::path file;  // a freed sprite's address may be reused by another
        Color color;
        long long lastUsed = 0;
    };
    static void Upload(const Mesh& mesh, GpuMesh& gpu);
    static unsigned UploadPixels(int width, int height, const unsigned char* rgba, bool repeat,
                                 unsigned existing);

    std::unordered_map<uint64_t, MeshEntry> meshes_;       // by Mesh::serial
    std::unordered_map<uint64_t, TextureEntry> textures_;  // by Texture::serial
    std::unordered_map<const Sprite*, SpriteEntry> sprites_;
    std::unordered_map<uint64_t, TextureEntry> arrays_;               // by TextureLayers::serial
    std::unordered_map<uint64_t, std::weak_ptr<Mesh>> freeOnUpload_;  // by Mesh::serial
    unsigned white_ = 0;
    long long frame_ = 0;
    int64_t meshBytes_ = 0;
    int64_t textureBytes_ = 0;
    uint64_t uploads_ = 0;
};

}  // namespace lockhaul
