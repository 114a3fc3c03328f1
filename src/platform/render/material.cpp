/*
 * Converts materials to and from JSON, both as files of their own and as values inside a field.
 * Reading a field branches on the value's type: a string is loaded as a named asset, an object
 * goes straight to FromJson, which LoadAsset also uses once its file is parsed. Errors travel as
 * text, and each level puts its own place in front.
 */
#include "platform/render/material.hpp"

#include <fstream>

namespace lockhaul {

std::shared_ptr<Material> Material::LoadAsset(std::string_view name, std::string& error) {
    const auto path = Assets::FindFile("materials", name, {".json"}, error);
    if (path.empty()) {
        return nullptr;
    }
    std::ifstream in(path);
    // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
    nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
    if (value.is_discarded()) {
        error = path.filename().string() + ": not valid JSON";
        return nullptr;
    }
    auto material = FromJson(value, error);
    if (!material) {
        error = path.filename().string() + ": " + error;
    }
    return material;
}

// Keys that are absent keep the defaults of Material. The first bad key ends the reading, and the
// partly filled material is thrown away.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& value, std::string& error) {
    if (!value.is_object()) {
        error = field_detail::TypeMismatch("a material object", value);
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    for (const auto& [key, item] : value.items()) {
        std::string problem;
        if (key == "color") {
            problem = field_detail::ReadColor(item, material->color);
        } else if (key == "lit") {
            if (!item.is_boolean()) {
                problem = field_detail::TypeMismatch("true or false", item);
            } else {
                material->lit = item.get<bool>();
            }
        } else if (key == "textureScale") {
            // Writes two floats starting at x, which relies on y lying directly after it in Vec2.
            problem = field_detail::ReadFloats(item, &material->textureScale.x, 2, "vector");
        } else if (key == "texture") {
            if (item.is_null()) {
                material->texture.reset();
            } else if (!item.is_string()) {
                problem = field_detail::TypeMismatch("a texture name", item);
            } else {
                material->texture = Assets::Load<Texture>(item.get<std::string>(), problem);
            }
        } else {
            problem = "unknown key";
        }
        if (!problem.empty()) {
            // A key "shine" gives `"shine": unknown key`, and LoadAsset then puts the file name
            // before it.
            error = "\"" + key + "\": " + problem;
            return nullptr;
        }
    }
    return material;
}

nlohmann::json Material::ToJson() const {
    nlohmann::json out = {{"color", {color.r, color.g, color.b, color.a}},
                          {"textureScale", {textureScale.x, textureScale.y}},
                          {"lit", lit}};
    // Without a texture the key is written as null, which FromJson reads back as no texture.
    out["texture"] = texture ? nlohmann::json(texture->assetName()) : nlohmann::json();
    return out;
}

std::shared_ptr<Material> Material::Solid(Color color, bool lit) {
    auto material = std::make_shared<Material>();
    material->color = color;
    material->lit = lit;
    return material;
}

std::string FieldTraits<std::shared_ptr<Material>>::Read(const nlohmann::json& value,
                                                         std::shared_ptr<Material>& out,
                                                         LoadContext&) {
    // An empty string means success. On failure `out` keeps the material it had; only null clears
    // it.
    std::string error;
    if (value.is_null()) {
        out.reset();
        return {};
    }
    std::shared_ptr<Material> material;
    if (value.is_string()) {
        material = Assets::Load<Material>(value.get<std::string>(), error);
    } else if (value.is_object()) {
        material = Material::FromJson(value, error);
    } else {
        return field_detail::TypeMismatch("a material name or object", value);
    }
    if (material) {
        out = std::move(material);
    }
    return error;
}

nlohmann::json FieldTraits<std::shared_ptr<Material>>::Write(
    const std::shared_ptr<Material>& value) {
    if (!value) {
        return nullptr;
    }
    // A named material is written as its name alone, so changes made to its values at run time are
    // not saved with the field.
    return value->assetName().empty() ? value->ToJson() : nlohmann::json(value->assetName());
}

}  // namespace lockhaul
