#pragma once

#include <cstdint>

namespace lockhaul {

/// What one drawn frame cost the GPU, counted by the renderers as they issue GL calls: draw
/// calls (all of them, and the shadow pass's and the interface's shares), triangles submitted
/// (and the shadow pass's share), state changes (program, texture, vertex array and
/// blend/cull/depth switches actually made) and the bytes held on the GPU by meshes, textures and
/// render targets.
struct RenderStats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;
    int uiDrawCalls = 0;
    int64_t triangles = 0;
    int64_t shadowTriangles = 0;  // the shadow pass's share
    int stateChanges = 0;
    int64_t gpuBytes = 0;

    /// Adds one draw call of `triangleCount` triangles.
    void CountDraw(int64_t triangleCount) {
        ++drawCalls;
        triangles += triangleCount;
    }
};

}  // namespace lockhaul
