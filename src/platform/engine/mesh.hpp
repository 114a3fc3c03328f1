#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// Triangle geometry on the CPU side: what a mesh renderer draws and a mesh collider collides
/// with. Loaded by name from assets/meshes/<name>.obj, or made by the primitive builders.
class Mesh : public Asset {
public:
    Mesh() = default;
    /// A copy is a new mesh (its own serial), so GPU copies never mix the two up.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;     // one per position (may be empty: flat normals are computed)
    std::vector<Vec2> uvs;         // one per position, or empty
    std::vector<uint32_t> colors;  // RGBA8 (red in the low byte), one per position, or empty: white
    std::vector<uint8_t> layers;   // texture array layer, one per position, or empty: layer 0
    std::vector<uint32_t> indices;  // three per triangle

    /// Loads a Wavefront OBJ file (v, vt, vn, f with triangles or convex polygons).
    static std::shared_ptr<Mesh> LoadAsset(std::string_view name, std::string& error);
    /// Parses OBJ text; null with `error` naming the line when it is malformed.
    static std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string& error);

    size_t triangleCount() const { return indices.size() / 3; }
    /// Axis-aligned bounds of the positions (zero when empty).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    /// Fills `normals` with smooth normals from the triangles when they are missing.
    void ComputeNormals();
    /// Bumped on every change, so GPU copies know when to rebuild.
    uint64_t version = 1;
    /// A number no other mesh of the run has (a freed mesh's address may be reused; its serial
    /// is not), so GPU copies are matched to the right mesh.
    uint64_t serial() const { return serial_; }

private:
    static uint64_t NextSerial();
    uint64_t serial_ = NextSerial();
};

}  // namespace lockhaul
