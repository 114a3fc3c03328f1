#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/game_object.hpp"

namespace lockhaul {

/// A parsed scene or template file. The format:
///
///     { "objects": [ OBJECT, ... ] }
///     OBJECT = { "name": "Canvas", "tag": "Untagged", "active": true,
///                "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
///                "components": [ { "type": "Text", "enabled": true, "<field>": value, ... } ],
///                "children": [ OBJECT, ... ] }
///     or a template instance: { "prefab": "rate_prompt", "name": ..., "active": ...,
///                               "position": ..., "rotation": ..., "scale": ... }
///
/// References are paths from a root of the same file ("Canvas/ObjectiveScreen/Close"). A template
/// instance is built again from its own file, with its own references pointing into the copy.
class SceneFile {
public:
    /// Levels of the object hierarchy a file may build, counting from its roots (1) and through
    /// the templates it holds; the shipped scenes use at most 10.
    static constexpr int kMaxObjectDepth = 64;
    /// Objects one build may make, templates expanded; the gameplay scene, the largest shipped
    /// (the county and a level), makes under 3,000.
    static constexpr int kMaxObjects = 20000;

    /// Parses JSON text. `label` names the file in error texts. Null with `error` set when the
    /// text is not JSON or has no "objects" array.
    static std::unique_ptr<SceneFile> Parse(const std::string& text, std::string label,
                                            std::string& error);
    /// Reads and parses a file.
    static std::unique_ptr<SceneFile> Read(const std::filesystem::path& path, std::string& error);
    /// A whole file's bytes; false when it cannot be read.
    static bool ReadText(const std::filesystem::path& path, std::string& text);

    /// Builds the object tree, detached from the world: every object in file order (a parent
    /// before its children). Returns false with `error` naming the file and the entry
    /// ("Splash.json: objects[0]/components[1].progressBar: ...") and builds nothing, also when
    /// the objects nest deeper than kMaxObjectDepth or expand to more than kMaxObjects.
    bool Build(std::vector<std::unique_ptr<GameObject>>& out, std::string& error) const;

    const std::string& label() const { return label_; }
    const nlohmann::json& json() const { return json_; }

private:
    std::string label_;
    nlohmann::json json_;
};

}  // namespace lockhaul
