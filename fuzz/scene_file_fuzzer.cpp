// Fuzzes the scene and template loader: the input is a scene file's text, parsed and built in
// memory exactly as a loaded scene is (templates it names come from the shipped assets).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/scene_file.hpp"

using namespace lockhaul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine* engine = [] {
        Log::SetEcho(false);
        return new Engine();
    }();
    (void)engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<SceneFile> file = SceneFile::Parse(text, "fuzz.json", error);
    if (file) {
        std::vector<std::unique_ptr<GameObject>> built;
        if (!file->Build(built, error) && !built.empty()) {
            __builtin_trap();  // a failed build keeps nothing
        }
    }
    std::shared_ptr<Prefab> prefab = Prefab::Parse(text, "fuzz_template.json", error);
    // The template's check reads the text without a tree: it must agree with the parse.
    const bool oneRoot = file && file->json()["objects"].size() == 1;
    if (static_cast<bool>(prefab) != oneRoot) {
        __builtin_trap();
    }
    if (prefab) {
        std::vector<std::unique_ptr<GameObject>> built;
        prefab->Build(built, error);
    }
    Log::TakeRecorded();
    return 0;
}
