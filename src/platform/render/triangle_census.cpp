#include "platform/render/triangle_census.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/mesh.hpp"

namespace lockhaul {
namespace {

int64_t IndicesOf(const MeshDraw& draw) {
    const int64_t all = static_cast<int64_t>(draw.mesh->indices.size());
    return draw.indexCount >= 0 ? std::min<int64_t>(draw.indexCount, all - draw.firstIndex) : all;
}

int64_t TrianglesOf(const MeshDraw& draw) {
    return IndicesOf(draw) / 3 * std::max(draw.instanceCount, 1);
}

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
        const int drawn = static_cast<int>(IndicesOf(draw));
        figures.mainMerged += triangles;
        figures.farLeftOut += (chunk.indexCount - drawn) / 3;
        int stepStart = 0;
        for (int i = 0; i < chunk.detailStepCount; ++i) {
            const StaticBatcher::Chunk::DetailStep& step = chunk.detail[static_cast<size_t>(i)];
            const int inStep = std::min(step.indexCount, drawn) - stepStart;
            if (inStep > 0) {
                const int sizeStep = StaticBatcher::DetailStepOf(step.size);
                figures.mainBySize[static_cast<size_t>(sizeStep)] += inStep / 3;
            }
            stepStart = step.indexCount;
        }
    };
    for (const CameraView& view : frame.cameras) {
        std::for_each(view.opaque.begin(), view.opaque.end(), countMain);
        std::for_each(view.transparent.begin(), view.transparent.end(), countMain);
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
        int64_t casters = 0;
        for (int i = 0; i < chunk.shadowPartCount; ++i) {
            casters += chunk.shadowParts[static_cast<size_t>(i)].indexCount / 3;
        }
        figures.shadowLeftOut += casters - drawn;
    }
    return figures;
}

std::string TriangleCensus::ToJson(const Figures& f) {
    const auto list = [](const auto& values) {
        std::string text = "[";
        for (size_t i = 0; i < values.size(); ++i) {
            text += (i ? "," : "") + std::to_string(values[i]);
        }
        return text + "]";
    };
    std::string bands = "[";
    for (size_t i = 0; i < kBandMetres.size(); ++i) {
        bands += (i ? "," : "") + std::to_string(static_cast<int>(kBandMetres[i]));
    }
    bands += "]";
    return "{\"mainDraws\":" + std::to_string(f.main.draws) +
           ",\"mainTriangles\":" + std::to_string(f.main.triangles) +
           ",\"shadowDraws\":" + std::to_string(f.shadow.draws) +
           ",\"shadowTriangles\":" + std::to_string(f.shadow.triangles) +
           ",\"bandMetres\":" + bands + ",\"mainByDistance\":" + list(f.mainByDistance) +
           ",\"mainMerged\":" + std::to_string(f.mainMerged) +
           ",\"mainBySize\":" + list(f.mainBySize) +
           ",\"farLeftOut\":" + std::to_string(f.farLeftOut) +
           ",\"shadowLeftOut\":" + std::to_string(f.shadowLeftOut) + "}";
}

}  // namespace lockhaul
