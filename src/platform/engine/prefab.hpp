#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/scene_file.hpp"

namespace lockhaul {

/// A template of objects in assets/prefabs/<name>.json, with exactly one root object.
/// Instantiate it through Engine::Instantiate.
///
/// It keeps the file's text, checked once, and parses it again for each build: a parsed tree
/// takes four to five times the text's memory (the county's is 4 MB), and most templates are
/// built once per scene or never (the levels not chosen), while the cache keeps them all.
class Prefab : public Asset {
public:
    static std::shared_ptr<Prefab> LoadAsset(std::string_view name, std::string& error);
    /// A template from a file's text (see SceneFile::Parse); null with `error` set when the text
    /// is not a scene file or has not exactly one root object.
    static std::shared_ptr<Prefab> Parse(std::string text, std::string label, std::string& error);

    /// The parsed file, made anew (see the class comment); null with `error` set only when
    /// memory ran out, as the text was checked when loaded.
    std::unique_ptr<SceneFile> File(std::string& error) const;
    /// Builds the template's objects, as SceneFile::Build.
    bool Build(std::vector<std::unique_ptr<GameObject>>& out, std::string& error) const;
    const std::string& label() const { return label_; }

    Prefab(std::string text, std::string label)
        : text_(std::move(text)), label_(std::move(label)) {}

private:
    std::string text_;
    std::string label_;
};

}  // namespace lockhaul
