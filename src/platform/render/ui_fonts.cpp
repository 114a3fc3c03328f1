#include "platform/render/ui_fonts.hpp"

#include <imgui.h>

#include <system_error>

// Debian's static ImGui links stb's rectangle packer and font rasteriser from outside; their one
// definition in the program is here, built from the same Debian stb headers.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/engine/asset.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

// Latin with its accents, general punctuation (dashes, quotes, ellipsis), currency signs and the
// two stars of the level results.
const ImWchar kGlyphRanges[] = {0x0020, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x2605, 0x2606, 0};

}  // namespace

std::filesystem::path UiFonts::Find(const char* fileName) {
    std::error_code ignored;
    for (const std::filesystem::path& folder :
         {Assets::Root() / "fonts", std::filesystem::path("/usr/share/fonts/truetype/dejavu")}) {
        if (std::filesystem::is_regular_file(folder / fileName, ignored)) {
            return folder / fileName;
        }
    }
    return {};
}

bool UiFonts::Load(ImFontAtlas& atlas) {
    atlas.Clear();
    regular_.clear();
    bold_.clear();
    const std::filesystem::path regularFile = Find("DejaVuSans.ttf");
    const std::filesystem::path boldFile = Find("DejaVuSans-Bold.ttf");
    bool found = !regularFile.empty();
    for (float size : kBakedSizes) {
        ImFontConfig config;
        // Small bakes are drawn near their size, where sub-pixel placement shows.
        config.OversampleH = size < 30 ? 2 : 1;
        config.OversampleV = 1;
        config.PixelSnapH = false;
        ImFont* regular = found ? atlas.AddFontFromFileTTF(regularFile.string().c_str(), size,
                                                           &config, kGlyphRanges)
                                : nullptr;
        ImFont* bold =
            found && !boldFile.empty()
                ? atlas.AddFontFromFileTTF(boldFile.string().c_str(), size, &config, kGlyphRanges)
                : nullptr;
        if (!regular) {
            found = false;
            break;
        }
        regular_.push_back(regular);
        bold_.push_back(bold ? bold : regular);
    }
    if (!found) {
        Log::Error("The interface font (DejaVuSans.ttf) was not found; using the built-in font");
        atlas.Clear();
        regular_.clear();
        bold_.clear();
        ImFontConfig config;
        config.SizePixels = 13;
        ImFont* fallback = atlas.AddFontDefault(&config);
        regular_.push_back(fallback);
        bold_.push_back(fallback);
    }
    atlas.TexDesiredWidth = 2048;
    atlas.Build();
    // The glyphs and the coverage texture are all the interface reads from here on (a lost
    // context uploads that texture again): the font files ImGui read once per baked size
    // (4.4 MB) are not needed any more.
    atlas.ClearInputData();
    return found;
}

ImFont* UiFonts::Pick(float pixelSize, bool bold) const {
    const std::vector<ImFont*>& set = bold ? bold_ : regular_;
    if (set.empty()) {
        return nullptr;
    }
    for (ImFont* font : set) {
        if (font->FontSize >= pixelSize) {
            return font;
        }
    }
    return set.back();
}

}  // namespace lockhaul
