/*
 * Counts the draws and triangles of a frame's main and shadow passes and writes the figures as
 * JSON. Draws are matched to the batcher's chunks by mesh pointer, so the frame and the batcher
 * must belong together. Triangles of merged meshes are further split by the part of the index list
 * they come from, and compared with what the chunk's members would cost in full.
 */
#include "platform/render/triangle_census.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/mesh.hpp"

namespace lockhaul {
namespace {

// A negative count stands for the whole mesh. Otherwise the count is cut to what is left after
// firstIndex: 90 indices from 240 in a mesh of 300 give 60.
int64_t IndicesOf(const MeshDraw& draw) {
    const int64_t all = static_cast<int64_t>(draw.mesh->indices.size());
    return draw.indexCount >= 0 ? std::min<int64_t>(draw.indexCount, all - draw.firstIndex) : all;
}

int64_t TrianglesOf(const MeshDraw& draw) {
    return IndicesOf(draw) / 3 * std::max(draw.instanceCount, 1);
}

// Each limit belongs to the band above it, and a distance past the last limit gives the number of
// limits, so an array indexed by this needs one slot more than there are limits.
size_t BandOf(float distance) {
    size_t band = 0;
    while (band < TriangleCensus::kBandMetres.size() &&
           distance >= TriangleCensus::kBandMetres[band]) {
        ++band;
    }
    return band;
}

}  // namespace

TriangleCensus::Figures TriangleCensus::Count(const FrameView& frame,
                                              const StaticBatcher& batcher) {
    std::unordered_map<const Mesh*, const StaticBatcher::Chunk*> chunks;
    for (const StaticBatcher::Chunk* chunk : batcher.chunks()) {
        chunks[chunk->mesh.get()] = chunk;
    }
    Figures figures;
    // Per camera, each drawn chunk's triangles: what it saved is its members in full less them.
    std::unordered_map<const Mesh*, int64_t> drawnOfChunk;
    const auto countMain = [&](const MeshDraw& draw) {
        const int64_t triangles = TrianglesOf(draw);
        ++figures.main.draws;
        figures.main.triangles += triangles;
        figures.mainByDistance[BandOf(draw.distance)] += triangles;
        const auto found = chunks.find(draw.mesh);
        if (found == chunks.end()) {
            return;
        }
        const StaticBatcher::Chunk& chunk = *found->second;
        const int first = draw.firstIndex, end = first + static_cast<int>(IndicesOf(draw));
        // Triangles this draw shares with the index range from..to, 0 when they do not meet. A
        // draw of 300..900 against 600..1200 shares 300 indices, so 100 triangles.
        const auto drawnOf = [&](int from, int to) {
            return std::max(0, std::min(to, end) - std::max(from, first)) / 3;
        };
        figures.mainMerged += triangles;
        drawnOfChunk[draw.mesh] += triangles;
        figures.mainNear += drawnOf(chunk.nearFirst, static_cast<int>(draw.mesh->indices.size()));
        figures.mainRoundCoarse += drawnOf(chunk.coarseFirst, chunk.nearFirst);
        for (int i = 0; i < chunk.restStepCount; ++i) {
            const auto& step = chunk.restSteps[static_cast<size_t>(i)];
            // A step runs up to the start of the next one, and the last up to the round members,
            // which are therefore not in mainBySize.
            const int stepEnd = i + 1 < chunk.restStepCount
                                    ? chunk.restSteps[static_cast<size_t>(i + 1)].index
                                    : chunk.coarseFirst;
            figures.mainBySize[static_cast<size_t>(StaticBatcher::DetailStepOf(step.size))] +=
                drawnOf(step.index, stepEnd);
        }
    };
    for (const CameraView& view : frame.cameras) {
        drawnOfChunk.clear();
        std::for_each(view.opaque.begin(), view.opaque.end(), countMain);
        std::for_each(view.transparent.begin(), view.transparent.end(), countMain);
        // Draws of one chunk are summed first, so its full cost is counted once per camera. The
        // near run holds every member in full: with 9000 indices and nearFirst at 3000 that is
        // 2000 triangles, and 500 drawn means 1500 saved. A chunk with no draw in this view adds
        // nothing.
        for (const auto& [mesh, drawn] : drawnOfChunk) {
            const StaticBatcher::Chunk& chunk = *chunks.at(mesh);
            figures.mainSaved +=
                (static_cast<int64_t>(mesh->indices.size()) - chunk.nearFirst) / 3 - drawn;
        }
    }
    std::unordered_map<const Mesh*, int64_t> shadowDrawn;
    for (const MeshDraw& draw : frame.shadow.casters) {
        ++figures.shadow.draws;
        figures.shadow.triangles += TrianglesOf(draw);
        if (chunks.count(draw.mesh)) {
            shadowDrawn[draw.mesh] += IndicesOf(draw) / 3;
        }
    }
    for (const auto& [mesh, drawn] : shadowDrawn) {
        const StaticBatcher::Chunk& chunk = *chunks.at(mesh);
        // The shadow pass is measured against the casters of all sub-cells, not the whole near
        // run, since the other members would cast nothing anyway.
        int64_t casters = 0;
        for (int i = 0; i < chunk.subCellCount; ++i) {
            casters += chunk.subCells[static_cast<size_t>(i)].casterCount / 3;
        }
        figures.shadowSaved += casters - drawn;
    }
    return figures;
}

std::string TriangleCensus::ToJson(const Figures& f) {
    // Whole numbers: the band limits are whole metres.
    const auto list = [](const auto& values) {
        std::string text = "[";
        for (size_t i = 0; i < values.size(); ++i) {
            // The cast lets one lambda print both limits and counts; std::to_string on a
            // floating-point value would add six decimals.
            text += (i ? "," : "") + std::to_string(static_cast<int64_t>(values[i]));
        }
        return text + "]";
    };
    const std::string bands = list(kBandMetres);
    return "{\"mainDraws\":" + std::to_string(f.main.draws) +
           ",\"mainTriangles\":" + std::to_string(f.main.triangles) +
           ",\"shadowDraws\":" + std::to_string(f.shadow.draws) +
           ",\"shadowTriangles\":" + std::to_string(f.shadow.triangles) +
           ",\"bandMetres\":" + bands + ",\"mainByDistance\":" + list(f.mainByDistance) +
           ",\"mainMerged\":" + std::to_string(f.mainMerged) +
           ",\"mainBySize\":" + list(f.mainBySize) + ",\"mainNear\":" + std::to_string(f.mainNear) +
           ",\"mainRoundCoarse\":" + std::to_string(f.mainRoundCoarse) +
           ",\"mainSaved\":" + std::to_string(f.mainSaved) +
           ",\"shadowSaved\":" + std::to_string(f.shadowSaved) + "}";
}

}  // namespace lockhaul
