// The include check CI runs over src/, run on small trees of one-line files.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "support/temp_folder.hpp"

namespace lockhaul {
namespace {

struct IncludeCase {
    const char* file;     // below src/
    const char* include;  // as written between the quotes
    bool allowed;
};

void PrintTo(const IncludeCase& c, std::ostream* out) {
    *out << c.file << " includes " << c.include;
}

struct CheckResult {
    int exitCode = -1;
    std::string output;
};

CheckResult RunCheck(const std::filesystem::path& root) {
    const std::string command = std::string("python3 '") + LOCKHAUL_TESTS_DIR +
                                "/../scripts/check_layers.py' --root '" + root.string() + "' 2>&1";
    CheckResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    std::array<char, 512> chunk{};
    while (fgets(chunk.data(), chunk.size(), pipe)) {
        result.output += chunk.data();
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Each case's file lies beside the others under the folder its path names.
const IncludeCase kCases[] = {
    // Downwards, or within a part.
    {"menus/a.cpp", "platform/app/automation_driver.hpp", true},
    {"menus/b.cpp", "menus/a.hpp", true},
    {"platform/app/a.cpp", "platform/render/mesh_renderer.hpp", true},
    {"platform/render/a.cpp", "platform/ui/text.hpp", true},
    {"platform/vehicle/a.cpp", "platform/physics/rigidbody.hpp", true},
    {"platform/audio/a.cpp", "platform/engine/engine.hpp", true},
    {"platform/engine/a.cpp", "platform/engine/b.hpp", true},
    // Upwards, or sideways where the layers forbid it.
    {"platform/ui/a.cpp", "platform/app/automation_driver.hpp", false},
    {"platform/engine/c.hpp", "platform/ui/text.hpp", false},
    {"platform/physics/a.hpp", "platform/render/mesh.hpp", false},
    {"platform/audio/b.cpp", "platform/adnet/simulator.hpp", false},
    {"platform/ui/b.cpp", "platform/render/camera.hpp", false},
    {"platform/adnet/a.cpp", "menus/b.hpp", false},
    // A part the check does not know has to be given its place first.
    {"platform/network/a.cpp", "platform/engine/engine.hpp", false},
};

// Writes the cases (all, or only the allowed ones) as one tree below `root`; the include is on
// line 4 of each file.
void WriteTree(const std::filesystem::path& root, bool allowedOnly) {
    for (const IncludeCase& c : kCases) {
        if (allowedOnly && !c.allowed) {
            continue;
        }
        const std::filesystem::path file = root / "src" / c.file;
        std::filesystem::create_directories(file.parent_path());
        testing::WriteBytes(file, std::string("#pragma once\n\n#include <vector>\n#include \"") +
                                      c.include + "\"\n");
    }
}

TEST(CheckLayersTest, NamesEachIncludeThatPointsUpByFileAndLineAndNoOther) {
    testing::TempFolder root("lockhaul-layers");
    WriteTree(root.path(), false);
    const CheckResult result = RunCheck(root.path());
    EXPECT_EQ(result.exitCode, 1) << result.output;
    for (const IncludeCase& c : kCases) {
        const bool named =
            result.output.find(std::string("src/") + c.file + ":4:") != std::string::npos;
        EXPECT_EQ(named, !c.allowed) << ::testing::PrintToString(c) << "\n" << result.output;
    }
}

TEST(CheckLayersTest, PassesATreeWhoseIncludesAllPointDown) {
    testing::TempFolder root("lockhaul-layers");
    WriteTree(root.path(), true);
    const CheckResult result = RunCheck(root.path());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

}  // namespace
}  // namespace lockhaul
