/*
 * Turns the asset folder's gameplay scene into a list of levels, each with its vehicle and a
 * 64-bit print of its content, and tests recorded runs against that list. Read parses the scene,
 * finds the level table in it, hashes the scene and the templates it names, then extends a copy of
 * that hash for each level. All keeps the result per asset root, and Check compares a run's level,
 * vehicle and content with it, in that order.
 */
#include "replay/installed_levels.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/asset.hpp"
#include "platform/engine/log.hpp"
#include "replay/run_recording.hpp"

namespace lockhaul {
namespace {

constexpr const char* kGameplayScene = "Gameplay";

// An FNV-1a hash over a sequence of texts. Recordings carry the value and Check compares it, so
// changing the constants, the order of the Add calls or the length step makes runs recorded before
// the change be refused.
class Fingerprint {
public:
    void Add(std::string_view bytes) {
        for (char c : bytes) {
            state_ = (state_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        // The length too, so that moving bytes from one file to the next changes the print.
        for (int i = 0; i < 8; ++i) {
            // Eight bytes, lowest first: a length of 300 adds 0x2c, then 0x01, then six zeros.
            state_ = (state_ ^ ((bytes.size() >> (8 * i)) & 0xff)) * 1099511628211ull;
        }
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 14695981039346656037ull;
};

// On failure it logs and leaves `text` untouched, so the caller decides whether to go on without
// the file.
bool ReadAsset(std::string_view folder, std::string_view name, std::string& text) {
    std::string error;
    const std::filesystem::path path = Assets::FindFile(folder, name, {".json"}, error);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        Log::Error("Replays cannot read " + std::string(folder) + "/" + std::string(name) + ": " +
                   (error.empty() ? "unreadable" : error));
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Every template the scene places, by name, in a stable order.
void CollectPrefabs(const nlohmann::json& node, std::set<std::string>& names) {
    // The set drops repeats and sorts by name, so a template placed ten times is hashed once.
    if (node.is_object()) {
        if (auto it = node.find("prefab"); it != node.end() && it->is_string()) {
            names.insert(it->get<std::string>());
        }
        // An object that names a template is walked too, since its values can name further ones.
        for (const auto& [key, value] : node.items()) {
            CollectPrefabs(value, names);
        }
    } else if (node.is_array()) {
        for (const auto& value : node) {
            CollectPrefabs(value, names);
        }
    }
}

// The result points into `scene`, which must outlive it; null means no GameManager component there
// has a `levelsInfo` array.
const nlohmann::json* LevelTable(const nlohmann::json& scene) {
    const auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) {
        return nullptr;
    }
    for (const auto& object : *objects) {
        const auto components = object.find("components");
        if (components == object.end() || !components->is_array()) {
            continue;
        }
        for (const auto& component : *components) {
            if (component.value("type", "") == "GameManager" && component.contains("levelsInfo") &&
                component["levelsInfo"].is_array()) {
                return &component["levelsInfo"];
            }
        }
    }
    return nullptr;
}

std::vector<InstalledLevels::Level> Read() {
    std::vector<InstalledLevels::Level> levels;
    std::string sceneText;
    if (!ReadAsset("scenes", kGameplayScene, sceneText)) {
        return levels;
    }
    // With exceptions off, malformed text gives a discarded value, which ends below as a missing
    // table.
    const nlohmann::json scene = nlohmann::json::parse(sceneText, nullptr, false);
    const nlohmann::json* table = scene.is_discarded() ? nullptr : LevelTable(scene);
    if (!table) {
        Log::Error("Replays find no level table in the Gameplay scene");
        return levels;
    }
    std::set<std::string> prefabs;
    CollectPrefabs(scene, prefabs);
    Fingerprint shared;
    shared.Add(sceneText);
    for (const std::string& name : prefabs) {
        std::string text;
        // An unreadable template is logged and left out, which gives another print than the full
        // content would.
        if (ReadAsset("prefabs", name, text)) {
            shared.Add(name);
            shared.Add(text);
        }
    }
    for (const auto& entry : *table) {
        // A level is added even for a malformed row, because a level's position in the list is its
        // number.
        InstalledLevels::Level level;
        level.vehicle = entry.is_object() ? entry.value("levelVehicle", "") : "";
        // Each level starts from a copy, so its own content changes only its own print, while a
        // change to the scene or a placed template changes them all.
        Fingerprint print = shared;
        const std::string content = entry.is_object() ? entry.value("levelObject", "") : "";
        std::string text;
        if (!content.empty() && ReadAsset("prefabs", content, text)) {
            print.Add(content);
            print.Add(text);
        }
        level.content = print.value();
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace

const std::vector<InstalledLevels::Level>& InstalledLevels::All() {
    static std::map<std::string, std::vector<Level>> byRoot;
    const std::string root = Assets::Root().string();
    auto it = byRoot.find(root);
    // An empty list from a failed read is kept as well, so that root is not read again. Map
    // entries stay where they are when others are added, so references handed out earlier remain
    // valid.
    if (it == byRoot.end()) {
        it = byRoot.emplace(root, Read()).first;
    }
    return it->second;
}

bool InstalledLevels::Check(const RunRecording& run, std::string& error) {
    const std::vector<Level>& levels = All();
    // Levels count from 0 here and from 1 in the messages: with 5 levels, a run of level 5 is
    // refused as level 6. This test comes first because the value indexes the list below.
    if (run.level < 0 || static_cast<std::size_t>(run.level) >= levels.size()) {
        error = "this run is of level " + std::to_string(run.level + 1) + ", and this game has " +
                std::to_string(levels.size()) + " levels";
        return false;
    }
    const Level& level = levels[static_cast<std::size_t>(run.level)];
    // The vehicle's name is part of the hashed scene, so another vehicle usually means another
    // print too; testing it first gives the player the more exact reason.
    if (run.vehicle != level.vehicle) {
        error = "this run drives the " + run.vehicle + " on level " +
                std::to_string(run.level + 1) + ", where this game has the " + level.vehicle;
        return false;
    }
    if (run.content != level.content) {
        error = "this run was recorded on another version of level " +
                std::to_string(run.level + 1) + "; it would not play out the same";
        return false;
    }
    return true;
}

}  // namespace lockhaul
