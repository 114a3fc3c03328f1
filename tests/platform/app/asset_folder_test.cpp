// The game finds its assets beside itself or in its install prefix before the source tree it was
// built from, so a copied or installed build runs on its own assets.

#include "platform/app/asset_folder.hpp"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/game_process.hpp"
#include "support/temp_folder.hpp"

namespace lockhaul {
namespace {

using testing::GameProcess;
using testing::GameProcessOptions;
using testing::TempFolder;

// Makes what these lookup tests need for a folder to count as the game's assets. The scenes folder
// is created first, so the parent exists when app.json is written; its content is a bare object
// because the folders are only looked up here.
void MakeAssetFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "scenes");
    testing::WriteBytes(folder / "app.json", "{}");
}

struct LookupCase {
    const char* name;
    std::vector<const char*> made;  // folders made below the temporary root
    const char* expected;           // below the root; empty = the source tree's assets
};

// GoogleTest finds this by the argument's namespace and uses it to print the parameter in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.name;
}

class AssetFolderTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(AssetFolderTest, TheFirstFolderHoldingTheAssetsWins) {
    TempFolder root;
    for (const char* folder : GetParam().made) {
        MakeAssetFolder(root.path() / folder);
    }
    // An "assets" folder that is not the game's (no app.json) is passed over.
    std::filesystem::create_directories(root.path() / "work" / "assets" / "scenes");
    // Candidates lists the places in order and Find picks the first that holds the assets. The
    // executable folder is given as prefix/bin, which is how prefix/share/lockhaul/assets comes to
    // be tried.
    const std::filesystem::path found = AssetFolder::Find(
        AssetFolder::Candidates(root.path() / "prefix" / "bin", root.path() / "work"));
    // In the first layout both folders exist and the one beside the executable must win. In the
    // last none was made, so the source tree's assets are expected even though work/assets exists.
    const std::string expected = GetParam().expected;
    EXPECT_EQ(found, expected.empty() ? std::filesystem::path(LOCKHAUL_ASSETS_DIR)
                                      : root.path() / expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetFolderTest,
    ::testing::Values(LookupCase{"BesideTheExecutable",
                                 {"prefix/bin/assets", "prefix/share/lockhaul/assets"},
                                 "prefix/bin/assets"},
                      LookupCase{"InstallPrefix",
                                 {"prefix/share/lockhaul/assets"},
                                 "prefix/share/lockhaul/assets"},
                      LookupCase{"SourceTreeBeforeTheWorkingDirectory", {}, ""}),
    [](const ::testing::TestParamInfo<LookupCase>& param) {
        // The result becomes part of the test's name, where GoogleTest allows only letters, digits
        // and underscores, so the case names must keep to those.
        return std::string(param.param.name);
    });

TEST(AssetFolderCandidatesTest, WithoutAnExecutableFolderTheSourceTreeAndWorkingDirectoryRemain) {
    // The whole list is compared, so this fixes the order as well: the source tree comes before
    // the working directory.
    const std::vector<std::filesystem::path> candidates = AssetFolder::Candidates("", "/work");
    EXPECT_EQ(candidates,
              (std::vector<std::filesystem::path>{LOCKHAUL_ASSETS_DIR, "/work/assets"}));
}

// The copy's first scene is changed, so the answer tells whose assets the game started on.
void MarkAsTheCopy(const std::filesystem::path& assets) {
    const std::filesystem::path file = assets / "app.json";
    // The file is parsed and written back with one key changed, so the rest of the configuration
    // the game needs is kept.
    nlohmann::json config = nlohmann::json::parse(testing::ReadBytes(file));
    config["firstScene"] = "MainMenu";
    testing::WriteBytes(file, config.dump());
}

// Starts the given binary and asks for its scene after two frames. Each command gives one answer,
// and "ok MainMenu" matches the first scene set by MarkAsTheCopy, so that must have been called on
// the assets beforehand.
void ExpectRunsOnItsOwnAssets(const std::filesystem::path& binary) {
    GameProcess game;
    GameProcessOptions options;
    options.binary = binary;
    const testing::GameRun run = game.Run(std::vector<std::string>{"frames 2", "scene"}, options);
    EXPECT_EQ(run.exitCode, 0) << game.Stderr();
    EXPECT_EQ(run.answers, (std::vector<std::string>{"ok", "ok MainMenu"})) << game.Stderr();
}

TEST(CopiedBuildTest, ABuildCopiedWithItsAssetsRunsOnThem) {
    TempFolder copy("lockhaul-copy");
    std::filesystem::copy_file(LOCKHAUL_BINARY, copy.path() / "lockhaul");
    // Without the recursive option only the files directly in the folder would be copied, and the
    // scenes subfolder would be left behind.
    std::filesystem::copy(LOCKHAUL_ASSETS_DIR, copy.path() / "assets",
                          std::filesystem::copy_options::recursive);
    // Only the copy is changed; the source assets, which are shared with other tests, stay as they
    // are.
    MarkAsTheCopy(copy.path() / "assets");
    ExpectRunsOnItsOwnAssets(copy.path() / "lockhaul");
}

TEST(CopiedBuildTest, CMakeInstallGivesARunnableGame) {
    TempFolder prefix("lockhaul-install");
    // Each path is wrapped in quotes so that spaces do not split it. The redirection of errors
    // follows that of normal output, so both end up in install.log.
    const std::string command = std::string("\"") + LOCKHAUL_CMAKE_COMMAND + "\" --install \"" +
                                LOCKHAUL_BUILD_DIR + "\" --prefix \"" + prefix.path().string() +
                                "\" > \"" + (prefix.path() / "install.log").string() + "\" 2>&1";
    // Nothing below makes sense without an installed tree, so a failed install stops the test and
    // prints the log.
    ASSERT_EQ(std::system(command.c_str()), 0) << testing::ReadBytes(prefix.path() / "install.log");
    const std::filesystem::path assets = prefix.path() / "share" / "lockhaul" / "assets";
    // Checked before the configuration is edited, so an install without assets fails here with a
    // clear message rather than in the JSON parser.
    ASSERT_TRUE(std::filesystem::is_regular_file(assets / "scenes" / "Splash.json"));
    MarkAsTheCopy(assets);
    // The binary is in bin and its assets are in share/lockhaul/assets, so this runs the install
    // layout of the lookup test with a real game.
    ExpectRunsOnItsOwnAssets(prefix.path() / "bin" / "lockhaul");
}

}  // namespace
}  // namespace lockhaul
