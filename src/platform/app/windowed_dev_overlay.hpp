#pragma once

namespace lockhaul {

class Engine;
class GpuCache;

/// The developer overlay (F1): an ImGui window with the frame rate, the scene, object and GPU
/// counts, and the quality level to switch. Drawn between ImGui::NewFrame and ImGui::Render.
class WindowedDevOverlay {
public:
    bool visible() const { return visible_; }
    void Toggle() { visible_ = !visible_; }
    /// Adds the overlay's window for this frame (when visible); `frameSeconds` is the measured
    /// real time of the last frame.
    void Draw(Engine& engine, const GpuCache& cache, double frameSeconds);

private:
    bool visible_ = false;
    double smoothedFrame_ = 0;
};

}  // namespace lockhaul
