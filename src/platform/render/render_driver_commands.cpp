// The automation driver's `render-census` command: where the triangles of the frame the
// cameras see now would go, gathered headless as in a window.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/command_registry.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/render/static_batcher.hpp"
#include "platform/render/triangle_census.hpp"

namespace lockhaul {
namespace {

void RenderCensus(CommandContext& driver, const std::vector<std::string>& words,
                  const std::string&) {
    int width = 1280, height = 720;
    if (words.size() == 2) {
        try {
            width = std::stoi(words[0]);
            height = std::stoi(words[1]);
        } catch (const std::exception&) {
            width = height = 0;
        }
    }
    if ((words.size() != 0 && words.size() != 2) || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384) {
        driver.Error("usage: render-census [WIDTH HEIGHT]");
        return;
    }
    // A batcher of its own, offered the same frame until everything has merged: what moves
    // merges too (nothing moves between the offers), where a window draws it on its own.
    StaticBatcher batcher;
    const RenderQuality quality = RenderQuality::Current(width, height);
    FrameView frame;
    for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) {
        frame = RenderList::Collect(driver.engine(), quality, &batcher);
    }
    driver.Ok(TriangleCensus::ToJson(TriangleCensus::Count(frame, batcher)));
}

const CommandRegistry::Registrar kRenderCensus(
    "render-census",
    "render-census [WIDTH HEIGHT] (the triangles of what the cameras see now, per pass, by "
    "distance and member size, and what the merged chunks leave out)",
    RenderCensus);

}  // namespace
}  // namespace lockhaul
