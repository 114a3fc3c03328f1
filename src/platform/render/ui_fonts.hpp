#pragma once

#include <filesystem>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace lockhaul {

/// The interface's fonts in the ImGui font atlas: DejaVu Sans, regular and bold, baked at a few
/// pixel sizes so that text of any size is drawn from a bake at least as large (scaled down,
/// never blurred up). Looked for in assets/fonts, then in the system's DejaVu folder; without
/// either, ImGui's built-in font stands in (with one error line).
class UiFonts {
public:
    /// Fills and builds `atlas` (cleared first). Returns false when the built-in font stands in.
    bool Load(ImFontAtlas& atlas);
    /// The bake to draw text of `pixelSize` pixels with: the smallest at least that large (the
    /// largest for bigger text). Null before Load.
    ImFont* Pick(float pixelSize, bool bold) const;
    /// Where a font file of that name is found (empty when nowhere).
    static std::filesystem::path Find(const char* fileName);

    static constexpr float kBakedSizes[] = {20, 40, 80};

private:
    std::vector<ImFont*> regular_;  // one per baked size
    std::vector<ImFont*> bold_;
};

}  // namespace lockhaul
