/*
 * Turns the JSON text of a scene or template into game objects. Parse checks only the outer shape;
 * Build hands the "objects" array to a Builder, which works in two passes: it creates the whole
 * hierarchy with its components, then sets the component fields, so a field can refer to an object
 * that comes later in the file. A template instance is built by a nested Builder that finishes
 * both passes before the outer one goes on and shares its object count. The first error ends the
 * build, and its text gains the JSON position and file label on the way out.
 */
#include "platform/engine/scene_file.hpp"

#include <fstream>
#include <sstream>

#include "platform/engine/engine.hpp"
#include "platform/engine/load_context.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Template instances may hold template instances; a template that holds itself would never end.
constexpr int kMaxTemplateDepth = 16;

// A component whose fields wait for the second pass. `entry` points into the parsed JSON, which
// must therefore outlive the Builder's use of it; `where` is the position quoted in error texts.
struct PendingFields {
    Component* component;
    const nlohmann::json* entry;
    std::string where;
};

/// Builds one file's objects and resolves references among them.
class Builder : public LoadContext {
public:
    /// `templateDepth`: how many template instances hold this file; `objectDepth`: the level of
    /// the hierarchy its roots are built at (1 for a scene's roots); `objectCount`: the objects
    /// built so far for the whole scene, shared with the builders of the templates it holds.
    Builder(const std::string& label, int templateDepth, int objectDepth, int& objectCount)
        : label_(label),
          depth_(templateDepth),
          objectDepth_(objectDepth),
          objectCount_(objectCount) {}

    // Fills `out` only on success; on failure `out` is left as it was and `error` carries the
    // label and position.
    bool BuildRoots(const nlohmann::json& objects, std::vector<std::unique_ptr<GameObject>>& out,
                    std::string& error) {
        for (size_t i = 0; i < objects.size(); ++i) {
            GameObject* root = BuildObject(objects[i], nullptr,
                                           "objects[" + std::to_string(i) + "]", objectDepth_);
            if (!root) {
                return Fail(error);
            }
            // From here on paths can find this root, under its final name, since BuildObject has
            // already applied the entry's own "name".
            roots_.push_back(root);
        }
        for (const PendingFields& pending : fields_) {
            if (!SetFields(pending)) {
                return Fail(error);
            }
        }
        out = std::move(built_);
        return true;
    }

    // Walks a path such as "Car/Wheel": the first name is looked up among this file's roots, where
    // the first match wins, and each later name through the Transform of the object found before
    // it. Field setters reach this through the LoadContext they are given, once the hierarchy is
    // complete.
    GameObject* ResolveObject(std::string_view path, std::string& error) override {
        size_t start = 0;
        GameObject* current = nullptr;
        // The test is <= so that an empty last segment is still looked up: for "Car/" start
        // becomes 4, equal to the size, and an empty name is searched for. After a real last
        // segment start is size + 1 and the loop ends.
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos) {
                end = path.size();
            }
            const std::string_view name = path.substr(start, end - start);
            GameObject* next = nullptr;
            if (!current) {
                for (GameObject* root : roots_) {
                    if (root->name() == name) {
                        next = root;
                        break;
                    }
                }
            } else if (Transform* child = current->transform().Find(name)) {
                next = &child->gameObject();
            }
            if (!next) {
                error = "no object '" + std::string(path) + "' in this file";
                return nullptr;
            }
            current = next;
            start = end + 1;
        }
        return current;
    }

private:
    // Adds the file label and destroys what was built so far. Across templates the prefixes stack
    // up, giving texts like "outer: objects[2]: inner: objects[0]: message".
    bool Fail(std::string& error) {
        error = label_ + ": " + error_;
        built_.clear();
        return false;
    }

    // Returns a null object so that a building method can record the error and fail in one
    // statement; callers that return bool ignore the result.
    GameObject* Error(const std::string& where, const std::string& message) {
        error_ = where + ": " + message;
        return nullptr;
    }

    static std::string ReadString(const nlohmann::json& node, const char* key, std::string fallback,
                                  std::string& error) {
        if (!node.contains(key)) {
            return fallback;
        }
        if (!node[key].is_string()) {
            error = std::string("'") + key + "' must be a string";
            return fallback;
        }
        return node[key].get<std::string>();
    }

    // Sets what plain objects and template instances have in common. A key that is absent leaves
    // the current value alone, and an object left half changed by an error does not matter,
    // because the whole build is then dropped.
    bool ApplyCommon(const nlohmann::json& node, GameObject& object, const std::string& where) {
        std::string error;
        if (node.contains("name")) {
            object.SetName(ReadString(node, "name", object.name(), error));
        }
        if (node.contains("tag")) {
            object.SetTag(ReadString(node, "tag", object.tag(), error));
        }
        if (!error.empty()) {
            Error(where, error);
            return false;
        }
        if (node.contains("active")) {
            if (!node["active"].is_boolean()) {
                Error(where, "'active' must be true or false");
                return false;
            }
            object.SetActive(node["active"].get<bool>());
        }
        Transform& t = object.transform();
        for (const char* key : {"position", "rotation", "scale"}) {
            if (!node.contains(key)) {
                continue;
            }
            Vec3 v;
            error = field_detail::ReadFloats(node[key], &v[0], 3, key);
            if (!error.empty()) {
                Error(where, error);
                return false;
            }
            // The first letter is enough to tell the three keys apart; a further key in the list
            // above would need a test of its own.
            if (key[0] == 'p') {
                t.SetLocalPosition(v);
            } else if (key[0] == 'r') {
                t.SetLocalEulerAngles(v);
            } else {
                t.SetLocalScale(v);
            }
        }
        return true;
    }

    // Builds one entry and, recursively, its children, one level deeper each time. Returns null
    // once error_ is set, and callers pass that straight up.
    GameObject* BuildObject(const nlohmann::json& node, GameObject* parent,
                            const std::string& where, int level) {
        if (!node.is_object()) {
            return Error(where, "an object entry must be a JSON object");
        }
        // Bounds the builder's recursion (and every later walk of the hierarchy).
        if (level > SceneFile::kMaxObjectDepth) {
            return Error(where, "objects nested more than " +
                                    std::to_string(SceneFile::kMaxObjectDepth) + " deep");
        }
        GameObject* object =
            node.contains("prefab") ? BuildInstance(node, where, level) : BuildPlain(node, where);
        if (!object) {
            return nullptr;
        }
        if (parent) {
            object->transform().SetParent(&parent->transform(), false);
        }
        // For a template instance this runs after the nested build, so the entry's name, tag,
        // active state and transform replace those of the template's root, while paths inside the
        // template were already resolved under the old name.
        if (!ApplyCommon(node, *object, where)) {
            return nullptr;
        }
        if (node.contains("children")) {
            const nlohmann::json& children = node["children"];
            if (!children.is_array()) {
                return Error(where, "'children' must be an array");
            }
            for (size_t i = 0; i < children.size(); ++i) {
                if (!BuildObject(children[i], object,
                                 where + "/children[" + std::to_string(i) + "]", level + 1)) {
                    return nullptr;
                }
            }
        }
        return object;
    }

    GameObject* BuildPlain(const nlohmann::json& node, const std::string& where) {
        // Counted before building, so a few bytes of templates cannot make millions of objects.
        if (++objectCount_ > SceneFile::kMaxObjects) {
            return Error(where, "the scene expands to more than " +
                                    std::to_string(SceneFile::kMaxObjects) +
                                    " objects (templates included)");
        }
        auto owned = std::make_unique<GameObject>("GameObject");
        GameObject* object = owned.get();
        // The object goes into built_ before any child is built, which keeps a root ahead of its
        // descendants; BuildInstance relies on that order.
        built_.push_back(std::move(owned));
        if (!node.contains("components")) {
            return object;
        }
        const nlohmann::json& components = node["components"];
        if (!components.is_array()) {
            return Error(where, "'components' must be an array");
        }
        for (size_t i = 0; i < components.size(); ++i) {
            const std::string at = where + "/components[" + std::to_string(i) + "]";
            const nlohmann::json& entry = components[i];
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                return Error(at, "a component needs a \"type\"");
            }
            const std::string type = entry["type"].get<std::string>();
            const TypeInfo* info = Registry::Find(type);
            // Records are registered without `create`, so naming one here fails just like an
            // unknown type.
            if (!info || !info->create) {
                return Error(at, "no component type '" + type + "'");
            }
            Component* component = object->AddComponent(info->create());
            if (entry.contains("enabled")) {
                if (!entry["enabled"].is_boolean()) {
                    return Error(at, "'enabled' must be true or false");
                }
                component->SetEnabled(entry["enabled"].get<bool>());
            }
            // Fields are only noted here, because the objects they refer to may not exist yet.
            fields_.push_back({component, &entry, at});
        }
        return object;
    }

    GameObject* BuildInstance(const nlohmann::json& node, const std::string& where, int level) {
        if (!node["prefab"].is_string()) {
            return Error(where, "'prefab' must be a template name");
        }
        // The scene builds at depth 0 and each template one deeper, so a template that holds
        // itself is refused when the builder at depth 16 meets the next instance.
        if (depth_ >= kMaxTemplateDepth) {
            return Error(where, "templates nested too deeply (a template that holds itself?)");
        }
        if (node.contains("components")) {
            return Error(where, "a template instance cannot add components");
        }
        std::string error;
        std::shared_ptr<Prefab> prefab =
            Assets::Load<Prefab>(node["prefab"].get<std::string>(), error);
        if (!prefab) {
            return Error(where, error);
        }
        // The parsed tree lives until the nested build has set every field it points into.
        const std::unique_ptr<SceneFile> file = prefab->File(error);
        if (!file) {
            return Error(where, error);
        }
        // The nested roots take the instance's own level, so the depth limit counts through
        // templates: for an instance at level 5 the template's root is at 5 and its children at 6.
        Builder nested(file->label(), depth_ + 1, level, objectCount_);
        std::vector<std::unique_ptr<GameObject>> objects;
        if (!nested.BuildRoots(file->json()["objects"], objects, error)) {
            return Error(where, error);
        }
        if (objects.empty()) {
            return Error(where, "template '" + prefab->assetName() + "' has no object");
        }
        // The first object is the template's first root, and it stands for the instance: the
        // caller gives it the parent, the overrides and the extra children. The remaining objects
        // are only handed over for ownership.
        GameObject* root = objects.front().get();
        for (auto& object : objects) {
            built_.push_back(std::move(object));
        }
        return root;
    }

    // Both the "type" string and its registration were checked in BuildPlain before the entry was
    // queued, so neither is tested again.
    bool SetFields(const PendingFields& pending) {
        const TypeInfo* info = Registry::Find(pending.entry->at("type").get<std::string>());
        for (const auto& [key, value] : pending.entry->items()) {
            // These two keys were handled when the component was created; without the skip they
            // would be reported as unknown fields.
            if (key == "type" || key == "enabled") {
                continue;
            }
            const FieldInfo* field = info->FindField(key);
            if (!field) {
                error_ = pending.where + ": '" + info->name + "' has no field '" + key + "'";
                return false;
            }
            std::string error = field->set(pending.component, value, *this);
            if (!error.empty()) {
                error_ = pending.where + "." + key + ": " + error;
                return false;
            }
        }
        return true;
    }

    std::string label_;
    int depth_;
    int objectDepth_;
    int& objectCount_;
    std::string error_;
    // Not owning: the objects belong to built_. Only this file's top-level entries are listed, so
    // a path cannot start at a child.
    std::vector<GameObject*> roots_;
    // A flat list that owns children as well as roots; the hierarchy itself is held by the
    // transforms.
    std::vector<std::unique_ptr<GameObject>> built_;
    std::vector<PendingFields> fields_;
};

}  // namespace

// Returns false only when the file cannot be opened. An empty file gives an empty text, which
// Parse then refuses as invalid JSON.
bool SceneFile::ReadText(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = std::move(all).str();
    return true;
}

std::unique_ptr<SceneFile> SceneFile::Parse(const std::string& text, std::string label,
                                            std::string& error) {
    auto file = std::make_unique<SceneFile>();
    file->label_ = std::move(label);
    // With exceptions turned off, the parser reports bad text by returning a discarded value.
    file->json_ = nlohmann::json::parse(text, nullptr, false);
    if (file->json_.is_discarded()) {
        error = file->label_ + ": not valid JSON";
        return nullptr;
    }
    if (!file->json_.is_object() || !file->json_.contains("objects") ||
        !file->json_["objects"].is_array()) {
        error = file->label_ + ": needs an \"objects\" array";
        return nullptr;
    }
    return file;
}

std::unique_ptr<SceneFile> SceneFile::Read(const std::filesystem::path& path, std::string& error) {
    std::string text;
    if (!ReadText(path, text)) {
        error = path.filename().string() + ": cannot be read";
        return nullptr;
    }
    return Parse(text, path.filename().string(), error);
}

// Can be called repeatedly, as the JSON is only read; each call makes new objects and starts its
// own count, which the nested builders share by reference.
bool SceneFile::Build(std::vector<std::unique_ptr<GameObject>>& out, std::string& error) const {
    int objectCount = 0;
    Builder builder(label_, 0, 1, objectCount);
    return builder.BuildRoots(json_["objects"], out, error);
}

}  // namespace lockhaul
