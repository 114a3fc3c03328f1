/*
 * Hands out layer numbers for repeating textures: a texture's layer is its position in a list that
 * only grows, so a number once given stays valid.
 */
#include "platform/render/texture_layers.hpp"

#include "platform/render/texture.hpp"

namespace lockhaul {

uint64_t TextureLayers::NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

int TextureLayers::LayerOf(const std::shared_ptr<Texture>& texture) {
    if (!texture || !texture->repeat || texture->width() <= 0 || texture->height() <= 0) {
        return -1;
    }
    // Looked up before the limit is checked, so a texture already listed keeps its layer once the
    // array is full.
    if (const int layer = Find(texture.get()); layer >= 0) {
        return layer;
    }
    if (static_cast<int>(textures_.size()) >= kMaxLayers) {
        return -1;
    }
    textures_.push_back(texture);
    ++version_;
    return static_cast<int>(textures_.size()) - 1;
}

int TextureLayers::Find(const Texture* texture) const {
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (textures_[i].get() == texture) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace lockhaul
