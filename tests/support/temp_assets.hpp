#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/engine/asset.hpp"

namespace lockhaul::testing {

/// A throw-away assets folder for one test: scene and template files written by the test, and
/// the engine pointed at it. The real assets folder comes back when it goes out of scope.
class TempAssets {
public:
    TempAssets() {
        root_ =
            std::filesystem::temp_directory_path() /
            ("lockhaul-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "prefabs");
        previous_ = Assets::Root();
        Assets::SetRoot(root_);
        Assets::ClearCache();
    }
    ~TempAssets() {
        Assets::SetRoot(previous_);
        Assets::ClearCache();
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    const std::filesystem::path& root() const { return root_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

}  // namespace lockhaul::testing
