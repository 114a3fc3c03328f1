#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/render_list.hpp"
#include "platform/render/static_batcher.hpp"

namespace lockhaul {

/// Where a gathered frame's triangles go, counted from its draws without any graphics call (so
/// the same headless): per pass, by distance from the eye, by the kind and size of the merged
/// members drawn, and what the merged chunks saved (sub-cells out of view, members too small to
/// see from where a chunk is, round ones with fewer sides, casters outside the shadow's reach). For
/// finding what to cut and checking that a cut held.
class TriangleCensus {
public:
    struct Pass {
        int draws = 0;
        int64_t triangles = 0;
    };
    /// Upper bounds of the distance bands, metres; the last band holds the rest.
    static constexpr std::array<float, 5> kBandMetres = {60, 120, 240, 420, 700};

    struct Figures {
        Pass main;    // every camera's opaque and see-through draws
        Pass shadow;  // the shadow map's casters
        std::array<int64_t, kBandMetres.size() + 1> mainByDistance{};
        int64_t mainMerged = 0;  // of the main triangles, those of merged chunks
        // Of those, the ones drawn near (members in full, sub-cells in view), and of the ones
        // drawn far off the round members' with fewer sides and the rest's by member size step
        // (32 m and up, 16, ... 0.25, less).
        int64_t mainNear = 0;
        int64_t mainRoundCoarse = 0;
        std::array<int64_t, StaticBatcher::kDetailSteps> mainBySize{};
        // What the drawn chunks would have cost in full, less what they cost: sub-cells out of
        // view, members too small to see from there, round ones with fewer sides.
        int64_t mainSaved = 0;
        int64_t shadowSaved = 0;  // casters of chunks in the shadow's reach outside it
    };

    /// Counts `frame`, gathered with `batcher` (whose chunks it reads).
    static Figures Count(const FrameView& frame, const StaticBatcher& batcher);
    /// The figures as one line of JSON.
    static std::string ToJson(const Figures& figures);
};

}  // namespace lockhaul
