#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/asset.hpp"
#include "platform/engine/scene_file.hpp"

namespace lockhaul {

/// A template of objects in assets/prefabs/<name>.json, with exactly one root object.
/// Instantiate it through Engine::Instantiate.
class Prefab : public Asset {
public:
    static std::shared_ptr<Prefab> LoadAsset(std::string_view name, std::string& error);
    const SceneFile& file() const { return *file_; }

    explicit Prefab(std::unique_ptr<SceneFile> file) : file_(std::move(file)) {}

private:
    std::unique_ptr<SceneFile> file_;
};

}  // namespace lockhaul
