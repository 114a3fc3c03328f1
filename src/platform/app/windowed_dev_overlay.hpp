#pragma once

namespace lockhaul {

class Engine;
class FrameTimeMeter;
class GpuCache;

/// The developer overlay (F1): an ImGui window with the measured frame time (a moving average
/// of wall time), what the last frame drew (draw calls, triangles, state changes, GPU memory),
/// the scene, object and GPU counts, and the quality level to switch. Drawn between ImGui::NewFrame
/// and ImGui::Render.
class WindowedDevOverlay {
public:
    bool visible() const { return visible_; }
    void Toggle() { visible_ = !visible_; }
    /// Adds the overlay's window for this frame (when visible), its figures from `meter`.
    void Draw(Engine& engine, const GpuCache& cache, const FrameTimeMeter& meter);

private:
    bool visible_ = false;
};

}  // namespace lockhaul
