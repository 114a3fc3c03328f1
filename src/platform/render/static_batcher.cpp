/*
 * Merges meshes that have stopped moving into larger chunk meshes, so many renderers are drawn as
 * few. A frame runs BeginFrame, an Offer for each renderer, then EndFrame; a true from Offer means
 * that a chunk draws the renderer. Offer counts still frames in the renderer's record until Join
 * puts it into the chunk that matches its cell or moving parent, texture, lighting and layer, and
 * a change makes Leave take it out. Both only mark chunks dirty: EndFrame drops the records not
 * offered, rebuilds the dirty chunks and places those riding on a parent.
 */
#include "platform/render/static_batcher.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace lockhaul {
namespace {

// Red goes in the lowest byte and alpha in the highest, each clamped to 0..1 and rounded to
// nearest: opaque red gives 0xFF0000FF, and a channel of 0.5 gives 128.
uint32_t PackColor(const Color& c) {
    const auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

}  // namespace

// Whatever Join puts in a chunk's key or Rebuild bakes into its vertices has to be compared here,
// or a merged renderer would go on showing its old look. The serials stand beside the pointers
// because a new mesh or texture can get a freed one's address.
bool StaticBatcher::Look::operator==(const Look& o) const {
    return mesh == o.mesh && meshSerial == o.meshSerial && meshVersion == o.meshVersion &&
           material == o.material && color == o.color && texture == o.texture &&
           textureSerial == o.textureSerial && textureScale == o.textureScale && lit == o.lit &&
           tint == o.tint && layer == o.layer && castShadows == o.castShadows;
}

StaticBatcher::StaticBatcher() = default;
StaticBatcher::~StaticBatcher() = default;

// Advancing the frame number makes the earlier lastOffered marks stale, which is how EndFrame
// finds the renderers that were not offered.
void StaticBatcher::BeginFrame() {
    ++frame_;
    offered_ = 0;
}

// Starts the still count again and stores the transforms from the renderer's own (level 0) up
// through its parents, kMaxDepth at most, with their change counts. It leaves chunk and
// settleFrames alone: a merged record must go through Leave first, and a lengthened wait outlasts
// the reset.
void StaticBatcher::Reset(Record& record, const Look& look, const Mat4& model,
                          MeshRenderer& renderer) {
    record.look = look;
    record.model = model;
    record.stillFrames = 0;
    record.anchor = kWorld;
    record.depth = 0;
    for (const Transform* t = &renderer.transform(); t && record.depth < kMaxDepth;
         t = t->parent()) {
        record.chain[static_cast<size_t>(record.depth)] = t;
        record.changes[static_cast<size_t>(record.depth)] = t->changes();
        ++record.depth;
    }
}

StaticBatcher::Record& StaticBatcher::RecordOf(MeshRenderer& renderer, bool& added) {
    // A renderer has one record here at most: the one its hint names, when it names its own.
    const uint32_t slot = renderer.batchSlot_;
    // Slots are handed out again when EndFrame closes gaps, so the hint counts only if the record
    // there names this renderer.
    if (slot < records_.size() && records_[slot].renderer == &renderer) {
        added = false;
        return records_[slot];
    }
    // First offered here, or last placed by another batcher (the render census has its own).
    const auto [it, isNew] =
        recordIndex_.try_emplace(&renderer, static_cast<uint32_t>(records_.size()));
    // The index stored for a new renderer was the list's size, so the record has to be appended
    // now for the two to agree.
    if (isNew) {
        records_.emplace_back().renderer = &renderer;
    }
    renderer.batchSlot_ = it->second;
    added = isNew;
    return records_[it->second];
}

// Compares the renderer with what its record held at the last offer. A change starts the wait
// again and returns false, so the caller draws it alone; enough still frames in a row merge it.
// The result is true from the frame it joins until it has to leave.
bool StaticBatcher::Offer(MeshRenderer& renderer, const Mesh& mesh, const Mat4& model) {
    const Material& material = renderer.ResolveMaterial();
    Look look;
    look.mesh = &mesh;
    look.meshSerial = mesh.serial();
    look.meshVersion = mesh.version;
    look.material = &material;
    look.color = material.color;
    look.texture = material.texture.get();
    look.textureSerial = material.texture ? material.texture->serial() : 0;
    look.textureScale = material.textureScale;
    look.lit = material.lit;
    look.tint = renderer.color;
    look.layer = renderer.layer;
    look.castShadows = renderer.castShadows;

    const uint64_t order = renderer.gameObject().order();
    bool added = false;
    Record& record = RecordOf(renderer, added);
    // The object's order tells a new renderer from a freed one at the same address. Leave has to
    // come before the record is cleared, since it needs the old chunk index.
    if (!added && record.objectOrder != order) {
        Leave(record, &renderer);  // another renderer at a freed one's address
        record = Record{};
        record.renderer = &renderer;
        added = true;
    }
    // Counts a renderer once a frame even if it is offered twice, so EndFrame can compare the
    // count with the number of records.
    if (record.lastOffered != frame_) {
        ++offered_;
    }
    record.lastOffered = frame_;
    if (added) {
        record.objectOrder = order;
        Reset(record, look, model, renderer);
        return false;
    }
    // The lowest transform on the chain that moved; a different chain (a new parent) is a reset.
    int moved = kWorld;
    bool sameChain = true;
    {
        const Transform* t = &renderer.transform();
        // Change counts are stored for the levels above the first moved one too, or an old move
        // there would be seen again next frame. A chain that has become shorter yields null here,
        // which differs from the stored pointer and ends the loop before t is read.
        for (int level = 0; level < record.depth; ++level, t = t ? t->parent() : nullptr) {
            const auto i = static_cast<size_t>(level);
            if (t != record.chain[i]) {
                sameChain = false;
                break;
            }
            if (moved == kWorld && t->changes() != record.changes[i]) {
                moved = level;
            }
            record.changes[i] = t->changes();
        }
        // The walk must also end at the root, or the chain has grown a parent on top. A chain cut
        // off at kMaxDepth cannot be checked beyond that level.
        sameChain = sameChain && (record.depth == kMaxDepth || !t);
    }
    // Set to where it already was (a resting physics body is written back every step): still.
    if (record.anchor == kWorld && model == record.model) {
        moved = kWorld;
    }
    record.model = model;
    // Moves at the anchor's level or above are harmless, as the whole chunk follows them. With the
    // anchor at level 1, a move at level 1 or 2 keeps the record, while one at level 0 shifts the
    // part on its parent and resets it. On the world, a move at any stored level resets, which
    // needs kWorld to compare above all levels.
    if (!sameChain || !(record.look == look) || moved < record.anchor) {
        // Only a merged record has its wait doubled (n, 2n, 4n, up to kMaxSettleFrames); one still
        // waiting just starts again.
        if (record.chunk >= 0) {
            Leave(record, &renderer);
            // It had to leave once: wait longer before merging it again.
            record.settleFrames = std::min(record.settleFrames * 2, kMaxSettleFrames);
        }
        // Still against the parent that moved (a car's parts on the car), or, when its own
        // transform moved, nothing to ride on: it starts again on the world.
        const bool keepsChain = sameChain && record.look == look && moved > 0;
        // Reset puts the anchor back to kWorld, so the new one is set after it. For a wheel at
        // level 0 on a car at level 1, the car's first move gives anchor 1, and its later moves no
        // longer disturb the wheel's count.
        Reset(record, look, model, renderer);
        record.anchor = keepsChain ? moved : kWorld;
        return false;
    }
    if (record.chunk >= 0) {
        return true;
    }
    // The largest int marks a renderer as too big to merge; Reset does not touch it, so the mark
    // lasts as long as the record.
    if (record.settleFrames == std::numeric_limits<int>::max()) {
        return false;
    }
    if (++record.stillFrames >= record.settleFrames) {
        // Something larger than a cell (the ground under the whole county) stays on its own:
        // drawn last, behind everything, it is shaded only where nothing covers it.
        const Vec3 extent = Vec3(model * Vec4(mesh.boundsMax() - mesh.boundsMin(), 0));
        // The box's diagonal is measured as a direction (w is 0), so the model's scale counts but
        // its position does not. The limit is two cell widths.
        if (glm::length(extent) > 2 * kCellMetres) {
            record.settleFrames = std::numeric_limits<int>::max();
            return false;
        }
        Join(record, &renderer);
        return true;  // the chunk rebuilt at the end of this frame draws it
    }
    return false;
}

// Expects a record that is in no chunk, with its look and model up to date. Finds or makes the
// chunk for its key; the vertices follow when EndFrame rebuilds.
void StaticBatcher::Join(Record& record, MeshRenderer* renderer) {
    const Look& look = record.look;
    ChunkKey key;
    // On an anchor, the placement is kept in the anchor's space so that it stays constant while
    // the anchor moves: a part at x = 12 on an unturned, unscaled car at x = 10 gets x = 2.
    if (record.anchor < record.depth) {
        key.anchor = record.chain[static_cast<size_t>(record.anchor)];
        record.relative = glm::inverse(key.anchor->localToWorldMatrix()) * record.model;
    } else {
        record.relative = record.model;
        const Vec3 lo = look.mesh->boundsMin(), hi = look.mesh->boundsMax();
        const Vec3 center = Vec3(record.model * Vec4((lo + hi) * 0.5f, 1));
        // Floor, not truncation: a centre half a cell below zero belongs to cell -1, whereas
        // truncation would put it in cell 0 and make that cell twice as wide.
        key.cellX = static_cast<int>(std::floor(center.x / kCellMetres));
        key.cellZ = static_cast<int>(std::floor(center.z / kCellMetres));
    }
    const std::shared_ptr<Texture>& texture = renderer->ResolveMaterial().texture;
    // A texture with a place in the texture array leaves the key's texture null, so renderers with
    // different textures of that kind can share a chunk; Rebuild writes the layer into their
    // vertices.
    key.layered = texture && layers_.LayerOf(texture) >= 0;
    key.texture = key.layered ? nullptr : look.texture;
    key.lit = look.lit;
    key.layer = look.layer;
    int index = -1;
    int spare = -1;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        if (chunks_[i]->key == key) {
            index = static_cast<int>(i);
            break;
        }
        // A chunk emptied this frame is still dirty, so it is not reused for another key until
        // EndFrame has rebuilt it. Its own key can still find it above.
        if (spare < 0 && chunks_[i]->members.empty() && !chunks_[i]->dirty) {
            spare = static_cast<int>(i);
        }
    }
    if (index < 0) {
        // An emptied chunk is reused, so cars coming and going do not grow the list.
        if (spare < 0) {
            spare = static_cast<int>(chunks_.size());
            // Chunks are held by pointer, so the addresses in live_ stay good when this list
            // grows.
            chunks_.push_back(std::make_unique<ChunkState>());
            chunks_.back()->chunk.mesh = std::make_shared<Mesh>();
            chunks_.back()->chunk.material = std::make_shared<Material>();
            // Before the first FreeUploadedVertices call there is no cache to tell; that call then
            // registers the chunks made so far.
            if (gpu_) {
                gpu_->FreeVerticesOnUpload(chunks_.back()->chunk.mesh);
            }
        }
        index = spare;
        ChunkState& state = *chunks_[static_cast<size_t>(index)];
        state.key = key;
        state.anchor = key.anchor;
        // The material takes only what the key holds. Colour, tint and texture scale are baked
        // into the vertices, so members of one chunk may differ in them.
        state.chunk.material->lit = key.lit;
        state.texture = key.layered ? nullptr : texture;
        state.chunk.material->texture = state.texture;
        state.chunk.textureLayers = key.layered ? &layers_ : nullptr;
        state.chunk.layer = key.layer;
    }
    ChunkState& state = *chunks_[static_cast<size_t>(index)];
    state.members.push_back(renderer);
    state.dirty = true;
    anyDirty_ = true;
    record.chunk = index;
    ++merged_;
}

// Does nothing for a record that is in no chunk. The renderer pointer is only compared, never read
// through, so it may belong to a renderer already destroyed.
void StaticBatcher::Leave(Record& record, MeshRenderer* renderer) {
    if (record.chunk < 0) {
        return;
    }
    ChunkState& state = *chunks_[static_cast<size_t>(record.chunk)];
    auto& members = state.members;
    members.erase(std::remove(members.begin(), members.end(), renderer), members.end());
    state.dirty = true;
    anyDirty_ = true;
    record.chunk = -1;
    --merged_;
}

// Stale records have to go before the rebuilding, because Rebuild reads each remaining member
// through its pointer.
void StaticBatcher::EndFrame() {
    // Every renderer known was offered again (a steady frame): none to look for among thousands.
    if (offered_ != records_.size()) {
        size_t kept = 0;
        for (size_t i = 0; i < records_.size(); ++i) {
            Record& record = records_[i];
            if (record.lastOffered != frame_) {
                // Its renderer may be gone: only its address is used.
                Leave(record, record.renderer);
                recordIndex_.erase(record.renderer);
                continue;
            }
            // Closes the gaps in order: of A, B and C with B gone, C moves from slot 2 to slot 1,
            // and both the index and the renderer's hint must follow it.
            if (kept != i) {
                records_[kept] = std::move(record);
                MeshRenderer* renderer = records_[kept].renderer;  // offered now, so alive
                recordIndex_[renderer] = static_cast<uint32_t>(kept);
                renderer->batchSlot_ = static_cast<uint32_t>(kept);
            }
            ++kept;
        }
        records_.resize(kept);
    }
    if (anyDirty_) {
        anyDirty_ = false;
        live_.clear();
        // Emptied chunks are rebuilt too, which clears their vertices, but they stay out of live_
        // until something joins them.
        for (auto& state : chunks_) {
            if (state->dirty) {
                Rebuild(*state);
            }
            if (!state->members.empty()) {
                live_.push_back(&state->chunk);
            }
        }
    }
    // Chunks riding on an anchor follow it: its placement from a member's world matrix.
    riders_.clear();
    for (auto& state : chunks_) {
        if (state->anchor && !state->members.empty()) {
            const Record& first = RecordAt(state->members.front());
            Chunk& chunk = state->chunk;
            // Since relative is the inverse of the anchor's matrix times the member's, this gives
            // the anchor's matrix back: a member now at x = 32 with relative x = 2 puts the chunk
            // at x = 30. The anchor itself is not read.
            chunk.model = first.model * glm::inverse(first.relative);
            chunk.center = Vec3(chunk.model * Vec4(state->localCenter, 1));
            // The longest axis scales the radius so that the sphere still covers the chunk when
            // the scale is uneven: a scale of (1, 2, 1) doubles it.
            const float scale =
                std::max({glm::length(Vec3(chunk.model[0])), glm::length(Vec3(chunk.model[1])),
                          glm::length(Vec3(chunk.model[2]))});
            chunk.radius = state->localRadius * scale;
            // A rider is one sub-cell: it is small, and all of it moves.
            for (int i = 0; i < chunk.subCellCount; ++i) {
                chunk.subCells[static_cast<size_t>(i)].center = chunk.center;
                chunk.subCells[static_cast<size_t>(i)].radius = chunk.radius;
            }
            // Chunks with different textures, lighting or layers can ride on one anchor; their
            // boxes, all in the anchor's space, are joined into a single entry.
            auto rider = std::find_if(riders_.begin(), riders_.end(),
                                      [&](const Rider& r) { return r.anchor == state->anchor; });
            if (rider == riders_.end()) {
                riders_.push_back({state->anchor, chunk.model, state->localMin, state->localMax});
            } else {
                rider->boundsMin = glm::min(rider->boundsMin, state->localMin);
                rider->boundsMax = glm::max(rider->boundsMax, state->localMax);
            }
        }
    }
}

// Registers the chunk meshes with a cache not seen before, then marks for rebuilding those whose
// vertices are in neither place. The rebuild happens at the next EndFrame and reads the members'
// own meshes, so nothing is needed from the freed copy.
void StaticBatcher::FreeUploadedVertices(GpuCache& cache) {
    if (gpu_ != &cache) {
        gpu_ = &cache;
        for (auto& state : chunks_) {
            cache.FreeVerticesOnUpload(state->chunk.mesh);
        }
    }
    for (auto& state : chunks_) {
        const Mesh& mesh = *state->chunk.mesh;
        // Members but no vertices: freed after an upload whose copy is gone now.
        if (!state->dirty && !state->members.empty() && mesh.positions.empty() &&
            !cache.HoldsMesh(mesh)) {
            state->dirty = true;
            anyDirty_ = true;
        }
    }
}

// Half the square root of the area of the box's largest face: sides 8, 2 and 0.5 give 0.5 *
// sqrt(16) = 2. The three swaps sort the sides from largest to smallest.
float StaticBatcher::MemberSize(const Vec3& boxMin, const Vec3& boxMax) {
    Vec3 extent = glm::max(boxMax - boxMin, Vec3(0));
    // Largest and middle of the three sides: the face the box shows at most.
    if (extent.x < extent.y) {
        std::swap(extent.x, extent.y);
    }
    if (extent.y < extent.z) {
        std::swap(extent.y, extent.z);
    }
    if (extent.x < extent.y) {
        std::swap(extent.x, extent.y);
    }
    const float size = 0.5f * std::sqrt(extent.x * extent.y);
    // Rebuild sorts by this value, and a NaN would break the ordering that the sort relies on.
    return std::isfinite(size) ? size : 0;
}

// Step 0 holds sizes from 32 up, and each further step halves the bound: 10 is below 32 and 16 but
// not 8, so it gets step 2 if there are that many. The last step takes everything smaller, which
// keeps the result below kDetailSteps.
int StaticBatcher::DetailStepOf(float size) {
    int step = 0;
    for (float bound = 32; step + 1 < kDetailSteps && size < bound; bound *= 0.5f) {
        ++step;
    }
    return step;
}

// The near run is needed while the largest round member is big enough on screen to show its sides
// or, without round members, while even the smallest member is worth drawing. A scale that is
// zero, negative or NaN also chooses it.
bool StaticBatcher::Chunk::DrawsNear(float pixelsPerMetre) const {
    if (!(pixelsPerMetre > 0)) {
        return true;
    }
    return roundSize > 0 ? roundSize * pixelsPerMetre >= kCoarsePixels
                         : smallestSize * pixelsPerMetre >= kMinDetailPixels;
}

// The far run grows towards coarseFirst and shrinks after it, so one range around that point holds
// the steps worth drawing. With smallest = 4, rest steps of sizes 1, 3 and 9 starting at 0, 30 and
// 60, coarseFirst 90, and coarse steps of sizes 20, 5 and 2 ending at 130, 160 and 180, the result
// is {60, 100}. If no step is large enough, the count is 0.
StaticBatcher::Chunk::IndexRange StaticBatcher::Chunk::FarRange(float pixelsPerMetre) const {
    const float smallest = pixelsPerMetre > 0 ? kMinDetailPixels / pixelsPerMetre : 0;
    int first = coarseFirst;
    for (int i = 0; i < restStepCount; ++i) {
        const DetailStep& step = restSteps[static_cast<size_t>(i)];
        if (step.size >= smallest) {
            first = step.index;
            break;
        }
    }
    int end = coarseFirst;
    for (int i = 0; i < coarseStepCount; ++i) {
        const DetailStep& step = coarseSteps[static_cast<size_t>(i)];
        if (step.size < smallest) {
            break;
        }
        end = step.index;
    }
    return {first, end - first};
}

// Gives the version with fewer sides of a plain sphere or cylinder, built once for each shape and
// size in `made`; null for other renderers. The pointer is owned by `made`, which has to outlive
// its use.
const Mesh* StaticBatcher::CoarseMesh(const MeshRenderer& renderer, const Mesh& full,
                                      CoarseMeshes& made) {
    const bool sphere = renderer.primitive == "sphere", cylinder = renderer.primitive == "cylinder";
    if (renderer.mesh || !(sphere || cylinder)) {
        return nullptr;
    }
    const Vec3 size = renderer.size;
    auto [it, added] = made.try_emplace({renderer.primitive, size.x, size.y});
    if (added) {
        // As MeshBuilder::Primitive fits them to the size: diameter x (and height y).
        it->second =
            sphere ? MeshBuilder::Sphere(std::abs(size.x) / 2, kCoarseSides)
                   : MeshBuilder::Cylinder(std::abs(size.x) / 2, std::abs(size.y), kCoarseSides);
    }
    const Mesh* coarse = it->second.get();
    // A primitive that is already as simple gains nothing from a second copy and is treated as not
    // round.
    return coarse->indices.size() < full.indices.size() ? coarse : nullptr;
}

namespace {

// Morton order of a sub-cell, so the sub-cells of a square patch lie mostly side by side in
// the casters' run and join into few draws.
int SubCellOrder(int x, int z) {
    // Interleaves the low four bits, x in the even places and z in the odd ones: (1, 0) gives 1,
    // (0, 1) gives 2 and (3, 1) gives 7. Coordinates must lie in 0..15.
    int order = 0;
    for (int bit = 0; bit < 4; ++bit) {
        order |= ((x >> bit) & 1) << (2 * bit) | ((z >> bit) & 1) << (2 * bit + 1);
    }
    return order;
}

}  // namespace

// Builds the chunk anew from its members' meshes, in the space of the world or the anchor.
// Vertices are written once per member, plus its version with fewer sides, while the index list
// holds two runs over them: the far run ordered by size for FarRange, and the near run ordered by
// sub-cell with full shapes.
void StaticBatcher::Rebuild(ChunkState& state) {
    state.dirty = false;
    Mesh& out = *state.chunk.mesh;
    out.positions.clear();
    out.normals.clear();
    out.uvs.clear();
    out.colors.clear();
    out.layers.clear();
    out.indices.clear();
    Chunk& chunk = state.chunk;
    chunk.castShadows = false;
    chunk.roundSize = 0;
    chunk.restStepCount = chunk.coarseStepCount = chunk.subCellCount = 0;

    // Where each member's vertices went (and those of its version with fewer sides), its box
    // and sub-cell.
    struct Placed {
        const Record* record = nullptr;
        const Mesh* coarse = nullptr;
        uint32_t base = 0;
        uint32_t coarseBase = 0;
        bool mirrored = false;
        Vec3 lo{0, 0, 0}, hi{0, 0, 0};
        float size = 0;
        int subCell = 0;
    };
    std::vector<Placed> placed;
    placed.reserve(state.members.size());
    CoarseMeshes coarseMeshes;
    // Sized once: grown a member at a time, the vectors would hold up to twice what they use.
    size_t vertexCount = 0, indexCount = 0;
    for (MeshRenderer* member : state.members) {
        const Record& record = RecordAt(member);
        const Mesh& mesh = *record.look.mesh;
        Placed& p = placed.emplace_back();
        p.record = &record;
        p.coarse = CoarseMesh(*member, mesh, coarseMeshes);
        vertexCount += mesh.positions.size() + (p.coarse ? p.coarse->positions.size() : 0);
        // A member's triangles are listed twice, full in the near run and coarse or full in the
        // far run: 2300 indices with a coarse version of 300 need 2600.
        indexCount +=
            mesh.indices.size() + (p.coarse ? p.coarse->indices.size() : mesh.indices.size());
    }
    out.positions.reserve(vertexCount);
    out.normals.reserve(vertexCount);
    out.uvs.reserve(vertexCount);
    out.colors.reserve(vertexCount);
    if (state.key.layered) {
        out.layers.reserve(vertexCount);
    }
    out.indices.reserve(indexCount);
    const Vec3 cellOrigin(static_cast<float>(state.key.cellX) * kCellMetres, 0,
                          static_cast<float>(state.key.cellZ) * kCellMetres);
    for (Placed& p : placed) {
        const Look& look = p.record->look;
        chunk.castShadows = chunk.castShadows || look.castShadows;
        // Clamped at 0 so that a negative result cannot wrap round in the byte stored per vertex.
        const int layer = state.key.layered ? std::max(0, layers_.Find(look.texture)) : 0;
        const Mat4& place = p.record->relative;
        // The inverse transpose keeps normals perpendicular under uneven scale: with a scale of
        // (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0) before it is brought to length 1.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(place)));
        // A mirrored placement turns the winding round: swap two corners to keep faces outward.
        p.mirrored = glm::determinant(glm::mat3(place)) < 0;
        // The product is clamped, not its factors, so a colour of 2 with a tint of 0.5 still gives
        // full brightness.
        const uint32_t color = PackColor({look.color.r * look.tint.r, look.color.g * look.tint.g,
                                          look.color.b * look.tint.b, look.color.a * look.tint.a});
        p.lo = Vec3(std::numeric_limits<float>::max());
        p.hi = Vec3(std::numeric_limits<float>::lowest());
        const auto appendVertices = [&](const Mesh& mesh, bool bounds) {
            for (size_t i = 0; i < mesh.positions.size(); ++i) {
                const Vec3 at = Vec3(place * Vec4(mesh.positions[i], 1));
                if (bounds) {
                    p.lo = glm::min(p.lo, at);
                    p.hi = glm::max(p.hi, at);
                }
                out.positions.push_back(at);
                const Vec3 n =
                    i < mesh.normals.size() ? normalMatrix * mesh.normals[i] : Vec3(0, 1, 0);
                const float length = glm::length(n);
                // A missing or zero-length normal points up, since dividing by a length of zero
                // would give NaN.
                out.normals.push_back(length > 1e-12f ? n / length : Vec3(0, 1, 0));
                out.uvs.push_back((i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0)) *
                                  look.textureScale);
                out.colors.push_back(color);
                if (state.key.layered) {
                    out.layers.push_back(static_cast<uint8_t>(layer));
                }
            }
        };
        p.base = static_cast<uint32_t>(out.positions.size());
        appendVertices(*look.mesh, true);
        // The simpler shape adds vertices but does not count towards the box, which is measured on
        // the full one.
        if (p.coarse) {
            p.coarseBase = static_cast<uint32_t>(out.positions.size());
            appendVertices(*p.coarse, false);
        }
        // Without vertices the box would keep its inverted starting values and spoil the
        // sub-cell's bounds.
        if (look.mesh->positions.empty()) {
            p.lo = p.hi = Vec3(0);
        }
        p.size = MemberSize(p.lo, p.hi);
        if (p.coarse) {
            chunk.roundSize = std::max(chunk.roundSize, p.size);
        }
        if (!state.anchor) {
            // Sub-cells are measured from the cell's corner. The middle of the placed vertices can
            // differ from the centre Join used and lie just outside the cell, so the result is
            // clamped: -0.3 of a sub-cell floors to -1 and becomes 0. Riders keep sub-cell 0.
            const Vec3 middle = (p.lo + p.hi) * 0.5f - cellOrigin;
            const auto sub = [](float metres) {
                const float at = std::floor(metres / (kCellMetres / kSubCells));
                return std::isfinite(at) ? static_cast<int>(std::clamp(at, 0.0f, kSubCells - 1.0f))
                                         : 0;
            };
            p.subCell = SubCellOrder(sub(middle.x), sub(middle.z));
        }
    }
    const auto appendTriangles = [&out](const Placed& p, bool coarse) {
        const Mesh& mesh = coarse ? *p.coarse : *p.record->look.mesh;
        const uint32_t base = coarse ? p.coarseBase : p.base;
        // Stops before an incomplete triple at the end of the index list.
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (a >= mesh.positions.size() || b >= mesh.positions.size() ||
                c >= mesh.positions.size()) {
                continue;  // a broken triangle would read another member's vertices
            }
            if (p.mirrored) {
                out.indices.insert(out.indices.end(), {base + a, base + c, base + b});
            } else {
                out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
            }
        }
    };
    const auto here = [&out] { return static_cast<int>(out.indices.size()); };

    // The far run: the members but the round ones from the smallest, each step marked where it
    // starts; then the round ones with fewer sides from the largest, each step marked where it
    // ends.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.size < b.size; });
    // Has to be read while the list is sorted by size; the sort by sub-cell below loses that
    // order.
    chunk.smallestSize = placed.empty() ? 0 : placed.front().size;
    int lastStep = -1;
    for (const Placed& p : placed) {
        if (p.coarse) {
            continue;
        }
        const int step = DetailStepOf(p.size);
        // Sizes ascend, so a step that has ended does not come back. Its index is set once, at its
        // start, while its size is overwritten until it holds the step's largest member.
        if (step != lastStep) {
            chunk.restSteps[static_cast<size_t>(chunk.restStepCount++)].index = here();
            lastStep = step;
        }
        chunk.restSteps[static_cast<size_t>(chunk.restStepCount - 1)].size = p.size;
        appendTriangles(p, false);
    }
    chunk.coarseFirst = here();
    lastStep = -1;
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (!it->coarse) {
            continue;
        }
        const int step = DetailStepOf(it->size);
        // Going down in size, the first member of a step is its largest, so here the size is set
        // once and the index moves on to the step's end.
        if (step != lastStep) {
            chunk.coarseSteps[static_cast<size_t>(chunk.coarseStepCount++)].size = it->size;
            lastStep = step;
        }
        appendTriangles(*it, true);
        chunk.coarseSteps[static_cast<size_t>(chunk.coarseStepCount - 1)].index = here();
    }
    chunk.nearFirst = here();

    // The near run: by sub-cell, the casters of all, then the others.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.subCell < b.subCell; });
    // Each sub-cell's members, [first, end) in `placed`, found once for both passes.
    std::array<std::pair<size_t, size_t>, kSubCells * kSubCells> members{};
    for (size_t first = 0; first < placed.size();) {
        size_t next = first;
        const int c = chunk.subCellCount++;
        Chunk::SubCell& cell = chunk.subCells[static_cast<size_t>(c)];
        Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        cell.casterFirst = here();
        // Members of a sub-cell lie side by side after the sort. All of them count towards its
        // bounds, but only the shadow casters are listed in this pass.
        for (; next < placed.size() && placed[next].subCell == placed[first].subCell; ++next) {
            lo = glm::min(lo, placed[next].lo);
            hi = glm::max(hi, placed[next].hi);
            if (placed[next].record->look.castShadows) {
                appendTriangles(placed[next], false);
            }
        }
        cell.casterCount = here() - cell.casterFirst;
        cell.center = (lo + hi) * 0.5f;
        cell.radius = glm::length(hi - lo) * 0.5f;
        members[static_cast<size_t>(c)] = {first, next};
        first = next;
    }
    // The other members follow in a second pass, so the casters of all sub-cells form one unbroken
    // run and neighbouring ranges can be joined into one draw.
    for (int c = 0; c < chunk.subCellCount; ++c) {
        Chunk::SubCell& cell = chunk.subCells[static_cast<size_t>(c)];
        cell.otherFirst = here();
        const auto [first, end] = members[static_cast<size_t>(c)];
        for (size_t m = first; m < end; ++m) {
            if (!placed[m].record->look.castShadows) {
                appendTriangles(placed[m], false);
            }
        }
        cell.otherCount = here() - cell.otherFirst;
    }

    ++out.version;
    const Vec3 lo = out.boundsMin(), hi = out.boundsMax();
    state.localCenter = (lo + hi) * 0.5f;
    state.localMin = lo;
    state.localMax = hi;
    state.localRadius = glm::length(hi - lo) * 0.5f;
    // Right as it stands for a chunk on the world; for a rider, EndFrame replaces the model,
    // centre and radius afterwards, using the local values kept above.
    chunk.model = Mat4(1);
    chunk.center = state.localCenter;
    chunk.radius = state.localRadius;
    chunk.members = static_cast<int>(state.members.size());
}

}  // namespace lockhaul
