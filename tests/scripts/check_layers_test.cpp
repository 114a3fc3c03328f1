// The include check CI runs over src/: each case is a one-file tree, checked by the real script.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "support/case_names.hpp"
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

class CheckLayersTest : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(CheckLayersTest, PassesOnlyIncludesThatPointDown) {
    const IncludeCase& c = GetParam();
    testing::TempFolder root("lockhaul-layers");
    const std::filesystem::path file = root.path() / "src" / c.file;
    std::filesystem::create_directories(file.parent_path());
    // The folders a game include may name, as in the real tree.
    std::filesystem::create_directories(root.path() / "src" / "menus");
    testing::WriteBytes(
        file, std::string("#pragma once\n\n#include <vector>\n#include \"") + c.include + "\"\n");
    const CheckResult result = RunCheck(root.path());
    if (c.allowed) {
        EXPECT_EQ(result.exitCode, 0) << result.output;
    } else {
        EXPECT_EQ(result.exitCode, 1) << result.output;
        // The fault is named by file and line, so it can be found at once.
        EXPECT_NE(result.output.find(std::string("src/") + c.file + ":4:"), std::string::npos)
            << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Includes, CheckLayersTest,
    ::testing::Values(
        // Downwards, or within a part.
        IncludeCase{"menus/a.cpp", "platform/app/automation_driver.hpp", true},
        IncludeCase{"menus/a.cpp", "menus/b.hpp", true},
        IncludeCase{"platform/app/a.cpp", "platform/render/mesh_renderer.hpp", true},
        IncludeCase{"platform/render/a.cpp", "platform/ui/text.hpp", true},
        IncludeCase{"platform/vehicle/a.cpp", "platform/physics/rigidbody.hpp", true},
        IncludeCase{"platform/audio/a.cpp", "platform/engine/engine.hpp", true},
        IncludeCase{"platform/engine/a.cpp", "platform/engine/b.hpp", true},
        // Upwards, or sideways where the layers forbid it.
        IncludeCase{"platform/ui/a.cpp", "platform/app/automation_driver.hpp", false},
        IncludeCase{"platform/engine/a.hpp", "platform/ui/text.hpp", false},
        IncludeCase{"platform/physics/a.hpp", "platform/render/mesh.hpp", false},
        IncludeCase{"platform/audio/a.cpp", "platform/adnet/simulator.hpp", false},
        IncludeCase{"platform/ui/a.cpp", "platform/render/camera.hpp", false},
        IncludeCase{"platform/adnet/a.cpp", "menus/b.hpp", false},
        // A part the check does not know has to be given its place first.
        IncludeCase{"platform/network/a.cpp", "platform/engine/engine.hpp", false}),
    testing::CaseIndexName());

}  // namespace
}  // namespace lockhaul
