#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lockhaul {

class Texture;

/// The repeating textures of merged meshes, as the layers of one texture array: a merged mesh
/// names each vertex's layer, so pieces with different pictures still draw in one call. Every
/// layer has the size of the largest picture (smaller ones are scaled up when uploaded). A
/// texture keeps its layer for the whole run; once kMaxLayers are taken, or for a texture that
/// does not repeat (an array's edges are the same for all layers), there is no layer and the
/// caller draws it on its own. CPU side only, the same headless.
class TextureLayers {
public:
    /// The layer of `texture`, given one on first use; -1 when it cannot have one.
    int LayerOf(const std::shared_ptr<Texture>& texture);
    /// The layer `texture` has now; -1 when it has none.
    int Find(const Texture* texture) const;

    const std::vector<std::shared_ptr<Texture>>& textures() const { return textures_; }
    /// Bumped whenever a layer is added, so the GPU copy knows when to rebuild.
    uint64_t version() const { return version_; }
    /// A number no other set of the run has, so GPU copies are matched to the right one.
    uint64_t serial() const { return serial_; }

    static constexpr int kMaxLayers = 32;

private:
    static uint64_t NextSerial();
    std::vector<std::shared_ptr<Texture>> textures_;
    uint64_t version_ = 1;
    uint64_t serial_ = NextSerial();
};

}  // namespace lockhaul
