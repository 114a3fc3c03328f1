/*
 * Builds the developer window afresh each frame it is visible, reading its figures from the meter,
 * the cache, the engine and the static Screen and Application state. The one setting it changes in
 * the game is the quality level, applied as soon as a radio button is clicked.
 */
#include "platform/app/windowed_dev_overlay.hpp"

#include <imgui.h>

#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/frame_time_meter.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/ui/screen.hpp"

namespace lockhaul {

void WindowedDevOverlay::Draw(Engine& engine, const GpuCache& cache, const FrameTimeMeter& meter) {
    if (!visible_) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.8f);
    // The window's close button clears visible_, so the next Draw returns early. Begin returns
    // false while the window is collapsed, which skips the body.
    if (ImGui::Begin("Developer (F1)", &visible_, ImGuiWindowFlags_AlwaysAutoResize)) {
        const double frame = meter.averageSeconds();
        const RenderStats& drawn = meter.last();
        // An average of 0.02 s shows as 20.0 ms (50 fps); zero shows 0 fps instead of dividing by
        // it.
        ImGui::Text("%.1f ms  (%.0f fps)", frame * 1000.0, frame > 0 ? 1.0 / frame : 0.0);
        ImGui::Text("%d draw calls (%d shadow, %d interface)", drawn.drawCalls,
                    drawn.shadowDrawCalls, drawn.uiDrawCalls);
        ImGui::Text("%lld triangles, %d state changes", static_cast<long long>(drawn.triangles),
                    drawn.stateChanges);
        ImGui::Text("GPU memory %.1f MB", static_cast<double>(drawn.gpuBytes) / (1024.0 * 1024.0));
        ImGui::Text("Scene %s, %zu objects", engine.activeSceneName().c_str(),
                    engine.objectCount());
        ImGui::Text("Screen %dx%d, time scale %.3f", Screen::width(), Screen::height(),
                    engine.timeScale());
        ImGui::Text("GPU: %zu meshes, %zu textures", cache.meshCount(), cache.textureCount());
        const auto& levels = Application::QualityLevels();
        // A copy read again each frame, so a level changed elsewhere shows here too.
        int level = Application::GetQualityLevel();
        for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
            if (ImGui::RadioButton(levels[static_cast<size_t>(i)].name.c_str(), &level, i)) {
                Application::SetQualityLevel(i);
            }
        }
    }
    // ImGui needs End for every Begin, even one that returned false.
    ImGui::End();
}

}  // namespace lockhaul
