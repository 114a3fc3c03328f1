#include "platform/app/windowed_dev_overlay.hpp"

#include <imgui.h>

#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/ui/screen.hpp"

namespace lockhaul {

void WindowedDevOverlay::Draw(Engine& engine, const GpuCache& cache, double frameSeconds) {
    smoothedFrame_ = smoothedFrame_ <= 0 ? frameSeconds : smoothedFrame_ * 0.9 + frameSeconds * 0.1;
    if (!visible_) {
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.8f);
    if (ImGui::Begin("Developer (F1)", &visible_, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("%.1f ms  (%.0f fps)", smoothedFrame_ * 1000.0,
                    smoothedFrame_ > 0 ? 1.0 / smoothedFrame_ : 0.0);
        ImGui::Text("Scene %s, %zu objects", engine.activeSceneName().c_str(),
                    engine.objectCount());
        ImGui::Text("Screen %dx%d, time scale %.3f", Screen::width(), Screen::height(),
                    engine.timeScale());
        ImGui::Text("GPU: %zu meshes, %zu textures", cache.meshCount(), cache.textureCount());
        const auto& levels = Application::QualityLevels();
        int level = Application::GetQualityLevel();
        for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
            if (ImGui::RadioButton(levels[static_cast<size_t>(i)].name.c_str(), &level, i)) {
                Application::SetQualityLevel(i);
            }
        }
    }
    ImGui::End();
}

}  // namespace lockhaul
