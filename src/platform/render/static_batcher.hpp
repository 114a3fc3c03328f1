#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/texture_layers.hpp"

namespace lockhaul {

class GpuCache;
class Material;
class Mesh;
class MeshRenderer;
class Texture;
class Transform;

/// Merges what stands still into few big meshes, so a county of thousands of boxes draws in a
/// few dozen calls and a car of a dozen boxes in one or two. Every frame each drawable opaque
/// renderer is offered with its world matrix. Its anchor is the lowest object on its chain of
/// parents that moved since it was last reset (read from the transforms' change counts): the
/// world when nothing on the chain moves, a car's root when the car drives. One that has kept its
/// anchor, mesh and look for a while (kSettleFrames, doubled each time it had to leave, so a car
/// waiting at a junction is not merged and split over and over) joins the chunk of its anchor
/// and look (lit, layer, and its texture unless that is repeating: repeating textures are layers
/// of one texture array, so one chunk holds all textured pieces and another the plain ones);
/// chunks of the world are split further by grid cell (kCellMetres square) so they are culled
/// apart. Colour, texture scale and array layer are baked into the chunk's vertices, which are in
/// the anchor's space. Its triangles come in runs over the same vertices (see Chunk), so a far
/// chunk draws only what is big enough to see from there, and round pieces with fewer sides, a
/// near one only its sub-cells in view, and the shadow pass only the casters in its reach. A member
/// that moves against its anchor, changes or is no longer offered (switched off, destroyed) leaves
/// its chunk, which is rebuilt at the end of the frame. Anything wider than two cells (the ground)
/// is never merged. Works on the CPU copies only: the same headless.
class StaticBatcher {
public:
    /// Sub-cells along each side of a world cell: the shadow pass picks casters by sub-cell.
    static constexpr int kSubCells = 4;
    /// Steps of member size in a chunk (32 m and up, 16, ... 0.25, less).
    static constexpr int kDetailSteps = 9;
    /// A member whose size covers fewer pixels than this is left out: a crate, a kerb or a sign
    /// a few pixels across in the fog costs its triangles and shows next to nothing.
    static constexpr float kMinDetailPixels = 2.0f;
    /// Round members smaller than this on screen, pixels, are drawn with kCoarseSides sides: their
    /// outline then strays from the round by under a pixel.
    static constexpr float kCoarsePixels = 12;
    static constexpr int kCoarseSides = 8;

    /// One merged mesh: everything of one look on one anchor (and, on the world, in one grid
    /// cell), in the anchor's coordinates.
    struct Chunk {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        Mat4 model{1};  // the anchor's world placement this frame
        int layer = 0;
        bool castShadows = true;  // whether any member casts
        // The indices, in two runs over the same vertices. The far run: the members but the
        // round ones (spheres, cylinders), smallest first, then the round ones with fewer sides,
        // largest first; a far chunk draws one stretch of it, what is big enough to see from
        // there. The near run: every member in full by sub-cell, casters first, then the rest;
        // a near chunk draws the sub-cells in view, the shadow pass the casters of those in its
        // reach, neighbours joined into one draw.
        int coarseFirst = 0;     // where the round members with fewer sides start
        int nearFirst = 0;       // where the near run starts (the far run's end)
        float roundSize = 0;     // the largest round member's size (MemberSize), 0 for none
        float smallestSize = 0;  // the smallest member's
        // Steps of member size (halving from one to the next) in the far run: in the members
        // but the round ones (from the smallest: where each step starts) and in the round ones
        // (from the largest: where each step ends). `size` is the step's largest member's.
        struct DetailStep {
            float size = 0;
            int index = 0;
        };
        std::array<DetailStep, kDetailSteps> restSteps{};
        int restStepCount = 0;
        std::array<DetailStep, kDetailSteps> coarseSteps{};
        int coarseStepCount = 0;
        // The near run's sub-cells: where their casters and their other members are, and the
        // bounding sphere (world) of all of them. Casters of all sub-cells come first, in order,
        // then the others in the same order.
        struct SubCell {
            int casterFirst = 0;
            int casterCount = 0;
            int otherFirst = 0;
            int otherCount = 0;
            Vec3 center{0, 0, 0};
            float radius = 0;
        };
        std::array<SubCell, kSubCells * kSubCells> subCells{};
        int subCellCount = 0;
        const TextureLayers* textureLayers = nullptr;  // set: textured from this array
        Vec3 center{0, 0, 0};                          // bounding sphere, world
        float radius = 0;
        int members = 0;

        struct IndexRange {
            int first = 0;
            int count = 0;
        };
        /// Whether the main view draws it from the near run where a metre at its nearest point
        /// covers `pixelsPerMetre` pixels (0 or less: at the eye): while a round member would
        /// show its sides, or while nothing is small enough to leave out.
        bool DrawsNear(float pixelsPerMetre) const;
        /// What it draws of the far run there: every member of at least kMinDetailPixels (some
        /// smaller ones too), round ones with fewer sides.
        IndexRange FarRange(float pixelsPerMetre) const;
    };

    StaticBatcher();
    ~StaticBatcher();
    StaticBatcher(const StaticBatcher&) = delete;
    StaticBatcher& operator=(const StaticBatcher&) = delete;

    /// Starts a frame's offers.
    void BeginFrame();
    /// Offers an active, enabled, opaque renderer drawing `mesh` under `model` this frame. True
    /// when a chunk draws it (the caller then leaves it out).
    bool Offer(MeshRenderer& renderer, const Mesh& mesh, const Mat4& model);
    /// Ends the frame: renderers not offered leave their chunks, and chunks that changed are
    /// rebuilt.
    void EndFrame();
    /// Where chunks are drawn on a GPU, before the frame's offers: from now on `cache` frees a
    /// chunk's vertices once it has uploaded them (nothing else reads them), and chunks whose
    /// GPU copy is gone (a lost context, a copy unused for a while) are marked for rebuilding
    /// from their members' meshes. Headless nothing calls it and every chunk keeps its vertices.
    /// `cache` must outlive the batcher's use of it.
    void FreeUploadedVertices(GpuCache& cache);

    /// Something moving with merged parts on it (a car, the truck, a walker): its world
    /// placement and the bounds of its merged parts in its own space.
    struct Rider {
        const Transform* anchor = nullptr;
        Mat4 model{1};
        Vec3 boundsMin{0, 0, 0};
        Vec3 boundsMax{0, 0, 0};
    };

    /// The chunks with at least one member (valid until the next EndFrame).
    const std::vector<const Chunk*>& chunks() const { return live_; }
    /// This frame's riders, one per moving anchor (valid until the next EndFrame).
    const std::vector<Rider>& riders() const { return riders_; }
    /// Renderers merged into chunks now.
    int mergedCount() const { return merged_; }
    /// The texture array of the chunks' repeating textures.
    const TextureLayers& textureLayers() const { return layers_; }

    static constexpr int kSettleFrames = 20;
    static constexpr int kMaxSettleFrames = 20 * 64;
    static constexpr float kCellMetres = 120;

    /// How big a member looks, metres, from its world box: half the square root of the box's
    /// largest face. A lamp post or a kerb counts as the thin thing it is, not as the sphere
    /// around it.
    static float MemberSize(const Vec3& boxMin, const Vec3& boxMax);
    /// The step of member size a member of `size` metres falls in: 0 for 32 m and up, one more
    /// for each halving, kDetailSteps - 1 for the smallest.
    static int DetailStepOf(float size);
    /// Parents looked at above a renderer; an anchor is never higher than this.
    static constexpr int kMaxDepth = 8;

private:
    // What a renderer looked like when last offered: any difference means it changed.
    struct Look {
        const Mesh* mesh = nullptr;
        uint64_t meshSerial = 0;
        uint64_t meshVersion = 0;
        const Material* material = nullptr;
        Color color;
        const Texture* texture = nullptr;
        uint64_t textureSerial = 0;
        Vec2 textureScale{1, 1};
        bool lit = true;
        Color tint;
        int layer = 0;
        bool castShadows = true;
        bool operator==(const Look& other) const;
    };
    struct Record {
        uint64_t objectOrder = 0;  // the address of a destroyed renderer may be reused
        Look look;
        // The chain from the renderer's own transform up, with each one's change count.
        std::array<const Transform*, kMaxDepth> chain{};
        std::array<uint32_t, kMaxDepth> changes{};
        int depth = 0;
        int anchor = kWorld;  // index into chain, or kWorld
        Mat4 model{1};        // world matrix at the last offer
        Mat4 relative{1};     // placement in the anchor's space while merged
        int stillFrames = 0;
        int settleFrames = kSettleFrames;
        int chunk = -1;  // index into chunks_, -1 while drawn on its own
        uint64_t lastOffered = 0;
    };
    static constexpr int kWorld = kMaxDepth;
    struct ChunkKey {
        const Transform* anchor = nullptr;  // null: the world
        int cellX = 0;
        int cellZ = 0;
        const Texture* texture = nullptr;  // null for plain and for layered chunks
        bool layered = false;
        bool lit = true;
        int layer = 0;
        bool operator==(const ChunkKey& other) const = default;
    };
    struct ChunkState {
        ChunkKey key;
        Chunk chunk;
        std::vector<MeshRenderer*> members;
        std::shared_ptr<Texture> texture;  // keeps the material's texture alive
        const Transform* anchor = nullptr;
        Vec3 localCenter{0, 0, 0};
        float localRadius = 0;
        Vec3 localMin{0, 0, 0};
        Vec3 localMax{0, 0, 0};
        bool dirty = false;
    };

    void Reset(Record& record, const Look& look, const Mat4& model, MeshRenderer& renderer);
    void Leave(Record& record, MeshRenderer* renderer);
    void Join(Record& record, MeshRenderer* renderer);
    void Rebuild(ChunkState& state);
    // Round primitives with fewer sides, by kind and size: made for one rebuild, freed after it.
    using CoarseMeshes = std::map<std::tuple<std::string, float, float>, std::shared_ptr<Mesh>>;
    // The same round primitive with kCoarseSides sides, or null when it is not round or has no
    // more sides than that.
    static const Mesh* CoarseMesh(const MeshRenderer& renderer, const Mesh& full,
                                  CoarseMeshes& made);

    std::unordered_map<MeshRenderer*, Record> records_;
    std::vector<std::unique_ptr<ChunkState>> chunks_;
    std::vector<const Chunk*> live_;
    std::vector<Rider> riders_;
    TextureLayers layers_;
    GpuCache* gpu_ = nullptr;  // frees the chunks' vertices once uploaded
    uint64_t frame_ = 0;
    size_t offered_ = 0;  // renderers offered this frame
    int merged_ = 0;
    bool anyDirty_ = false;
};

}  // namespace lockhaul
