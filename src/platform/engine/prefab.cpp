#include "platform/engine/prefab.hpp"

namespace lockhaul {

std::shared_ptr<Prefab> Prefab::LoadAsset(std::string_view name, std::string& error) {
    const std::filesystem::path path = Assets::FindFile("prefabs", name, {".json"}, error);
    if (path.empty()) {
        return nullptr;
    }
    std::string text;
    if (!SceneFile::ReadText(path, text)) {
        error = path.filename().string() + ": cannot be read";
        return nullptr;
    }
    return Parse(std::move(text), path.filename().string(), error);
}

std::shared_ptr<Prefab> Prefab::Parse(std::string text, std::string label, std::string& error) {
    {
        // Checked whole now, so a bad file is refused when loaded rather than at each build.
        const std::unique_ptr<SceneFile> file = SceneFile::Parse(text, label, error);
        if (!file) {
            return nullptr;
        }
        if (file->json()["objects"].size() != 1) {
            error = label + ": a template needs exactly one root object";
            return nullptr;
        }
    }
    text.shrink_to_fit();
    return std::make_shared<Prefab>(std::move(text), std::move(label));
}

std::unique_ptr<SceneFile> Prefab::File(std::string& error) const {
    return SceneFile::Parse(text_, label_, error);
}

bool Prefab::Build(std::vector<std::unique_ptr<GameObject>>& out, std::string& error) const {
    const std::unique_ptr<SceneFile> file = File(error);
    return file && file->Build(out, error);
}

}  // namespace lockhaul
