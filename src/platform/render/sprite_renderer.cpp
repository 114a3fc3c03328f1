/*
 * Registers SpriteRenderer's fields under name strings; the strings are separate from the members,
 * so renaming a member leaves its registered name as it was.
 */
#include "platform/render/sprite_renderer.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(SpriteRenderer, field("sprite", &SpriteRenderer::sprite),
                   field("color", &SpriteRenderer::color), field("size", &SpriteRenderer::size),
                   field("billboard", &SpriteRenderer::billboard),
                   field("layer", &SpriteRenderer::layer),
                   field("sortingOrder", &SpriteRenderer::sortingOrder));

}  // namespace lockhaul
