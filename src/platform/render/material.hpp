#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/field_traits.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/texture.hpp"

namespace lockhaul {

/// How a surface looks: a colour, an optional texture (tinted by the colour, repeated
/// `textureScale` times across the mesh's 0..1 coordinates), lit by the scene's light or not
/// (unlit: markers, signs, glowing zones). A colour with alpha below 1 is drawn see-through.
/// Loaded by name from assets/materials/<name>.json, e.g.
///     {"color": "#d9c27a", "texture": "asphalt", "textureScale": [4, 4], "lit": true}
/// or written inline where a scene field takes a material.
class Material : public Asset {
public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> texture;
    Vec2 textureScale{1, 1};
    bool lit = true;

    /// Loads assets/materials/<name>.json; null with `error` set for an unsafe or missing name,
    /// or a file that is not valid (the error names the bad key).
    static std::shared_ptr<Material> LoadAsset(std::string_view name, std::string& error);
    /// Reads a material from its JSON description (keys color, texture, textureScale, lit; any
    /// other key is an error). Null with `error` set.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& value, std::string& error);
    /// The material's JSON description (its asset name when it has one).
    nlohmann::json ToJson() const;
    /// A plain material of one colour.
    static std::shared_ptr<Material> Solid(Color color, bool lit = true);
    /// Whether it needs blending (a colour that is not fully opaque).
    bool transparent() const { return color.a < 0.999f; }
};

// A material field takes an asset name or an inline description.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static std::string Read(const nlohmann::json& value, std::shared_ptr<Material>& out,
                            LoadContext&);
    static nlohmann::json Write(const std::shared_ptr<Material>& value);
};

}  // namespace lockhaul
