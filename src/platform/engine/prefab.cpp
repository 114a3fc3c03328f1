/*
 * Loads object templates as checked text and parses that text again for each build. LoadAsset
 * reads the file and hands it to Parse, which runs TemplateShape over it as a stream of JSON
 * events and keeps the text only if it has one root object. File and Build later turn the stored
 * text into a SceneFile, so a Prefab itself holds no tree.
 */
#include "platform/engine/prefab.hpp"

#include <cstddef>

namespace lockhaul {
namespace {

// Checks a template's text without building its tree (that is built for each use): whether it is
// JSON, an object whose "objects" (the last, if written twice, as a parse keeps) is an array, and
// how many entries that array has.
class TemplateShape : public nlohmann::json_sax<nlohmann::json> {
public:
    bool rootIsObject = false;
    bool hasObjectsArray = false;
    size_t roots = 0;

    bool null() override { return Value(Kind::Scalar); }
    bool boolean(bool) override { return Value(Kind::Scalar); }
    bool number_integer(number_integer_t) override { return Value(Kind::Scalar); }
    bool number_unsigned(number_unsigned_t) override { return Value(Kind::Scalar); }
    bool number_float(number_float_t, const string_t&) override { return Value(Kind::Scalar); }
    bool string(string_t&) override { return Value(Kind::Scalar); }
    bool binary(binary_t&) override { return Value(Kind::Scalar); }
    bool start_object(std::size_t) override {
        // The opening bracket counts as a value of the container around it, so Value has to run
        // before the depth grows.
        Value(Kind::Object);
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        // Only a key directly in the root object counts; an "objects" key nested deeper is
        // ordinary data.
        objectsNext_ = depth_ == 1 && name == "objects";
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        Value(Kind::Array);
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    // Returning false stops the parse and makes sax_parse return false.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Kind { Scalar, Object, Array };

    // Sees the start of each value at its container's depth: 0 is the root, 1 a value of the root
    // object, 2 an entry of one of those. For {"objects":[{"a":1},{}]} the array sets
    // hasObjectsArray at depth 1, the two objects raise roots to 2 at depth 2, and the 1 at depth
    // 3 is ignored.
    bool Value(Kind kind) {
        if (depth_ == 0) {
            rootIsObject = kind == Kind::Object;
        } else if (depth_ == 1 && objectsNext_) {
            hasObjectsArray = kind == Kind::Array;
            // A repeated "objects" key starts the count again, so only the last one decides.
            roots = 0;
            objectsNext_ = false;
            inObjects_ = hasObjectsArray;
        } else if (depth_ == 1) {
            // Another root key ends the counting; without this, entries of a later array or object
            // would be added to roots.
            inObjects_ = false;
        } else if (depth_ == 2 && inObjects_) {
            ++roots;
        }
        return true;
    }

    int depth_ = 0;
    bool objectsNext_ = false;
    bool inObjects_ = false;
};

}  // namespace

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
    // Checked whole now, so a bad file is refused when loaded rather than at each build.
    TemplateShape shape;
    if (!nlohmann::json::sax_parse(text, &shape)) {
        error = label + ": not valid JSON";
        return nullptr;
    }
    // A valid document may still be a bare number or an array, so the root's kind is tested as
    // well.
    if (!shape.rootIsObject || !shape.hasObjectsArray) {
        error = label + ": needs an \"objects\" array";
        return nullptr;
    }
    if (shape.roots != 1) {
        error = label + ": a template needs exactly one root object";
        return nullptr;
    }
    text.shrink_to_fit();
    return std::make_shared<Prefab>(std::move(text), std::move(label));
}

std::unique_ptr<SceneFile> Prefab::File(std::string& error) const {
    return SceneFile::Parse(text_, label_, error);
}

// The parsed file lives only for this call. Parse errors and build errors come back through the
// same string.
bool Prefab::Build(std::vector<std::unique_ptr<GameObject>>& out, std::string& error) const {
    const std::unique_ptr<SceneFile> file = File(error);
    return file && file->Build(out, error);
}

}  // namespace lockhaul
