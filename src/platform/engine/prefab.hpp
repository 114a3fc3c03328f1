#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/asset.hpp"
#include "platform/engine/scene_file.hpp"

namespace lockhaul {

/// A template of objects in assets/prefabs/<name>.json, with exactly one root object.
/// Instantiate it through Engine::Instantiate.
class Prefab : public Asset {
public:
    static std::shared_ptr<Prefab> LoadAsset(std::string_view name, std::string& error);
    /// A template from a file's text (see SceneFile::Parse); null with `error` set when the text
    /// is not a scene file or has not exactly one root object.
    static std::shared_ptr<Prefab> Parse(const std::string& text, std::string label,
                                         std::string& error);
    const SceneFile& file() const { return *file_; }

    explicit Prefab(std::unique_ptr<SceneFile> file) : file_(std::move(file)) {}

private:
    std::unique_ptr<SceneFile> file_;
};

}  // namespace lockhaul
