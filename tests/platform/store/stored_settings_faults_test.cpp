// The real game on real faults of its data folder: a full disk (a file-size limit), a second copy
// on the same folder, and read-only files and folders. Whatever the store answers `ok` for must be
// there on the next start, and a healthy file must never be taken for a damaged one.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/game_process.hpp"

namespace lockhaul {
namespace {

using testing::GameProcess;
using testing::GameProcessOptions;
using testing::GameRun;

constexpr const char* kNotSaved = "error not saved";

// The answer may go on after the prefix, so only its start is compared.
bool IsNotSaved(const std::string& answer) {
    return answer.rfind(kNotSaved, 0) == 0;
}

// The word is looked for anywhere in the name, so companion files of a moved database count as
// well.
std::vector<std::string> DamagedFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find("damaged") != std::string::npos) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// With replace the given bits become the whole mode, so callers must pass all the bits they want
// to keep.
void SetMode(const std::filesystem::path& path, std::filesystem::perms mode) {
    std::filesystem::permissions(path, mode, std::filesystem::perm_options::replace);
}

constexpr auto kReadOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                           std::filesystem::perms::others_read;
constexpr auto kOpenFolder = std::filesystem::perms::all;
// On a folder the exec bits allow paths to pass through it. With them and no write bits, files
// inside can be opened but none created, renamed or removed.
constexpr auto kReadOnlyFolder = kReadOnly | std::filesystem::perms::owner_exec |
                                 std::filesystem::perms::group_exec |
                                 std::filesystem::perms::others_exec;

TEST(StoredSettingsFaultTest, OnAFullDiskEveryWriteAnsweredOkIsThereOnTheNextStart) {
    GameProcess game;
    // 200 values of 1500 bytes make 300,000 bytes, more than the limit of 256 * 1024 = 262,144 set
    // below, so some writes have to fail.
    constexpr int kWrites = 200;
    const std::string value(1500, 'v');
    std::vector<std::string> commands;
    for (int i = 0; i < kWrites; ++i) {
        commands.push_back("pref set Key" + std::to_string(i) + " string " + value);
    }
    GameProcessOptions fullDisk;
    fullDisk.fileSizeLimitBytes = 256 * 1024;
    const GameRun written = game.Run(commands, fullDisk);
    // The loops below match answers to commands by index, so a missing answer has to end the test
    // here.
    ASSERT_EQ(written.answers.size(), static_cast<size_t>(kWrites)) << game.Stderr();

    std::vector<std::string> reads;
    for (int i = 0; i < kWrites; ++i) {
        reads.push_back("pref get Key" + std::to_string(i));
    }
    // A new process without the limit has none of the first run's memory, so its answers show what
    // really reached the file.
    const GameRun read = game.Run(reads);
    ASSERT_EQ(read.answers.size(), static_cast<size_t>(kWrites));
    int acknowledged = 0;
    std::vector<int> lost;
    for (int i = 0; i < kWrites; ++i) {
        if (written.answers[i] == "ok") {
            ++acknowledged;
            if (read.answers[i] != "ok string \"" + value + "\"") {
                lost.push_back(i);
            }
        } else {
            // A refused write is fine as long as the answer says so; only a write answered "ok"
            // and then missing counts as lost.
            EXPECT_TRUE(IsNotSaved(written.answers[i])) << written.answers[i];
        }
    }
    // The message is built only when the check fails, and then lost has at least one entry, so
    // front() is valid.
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << acknowledged
                              << " acknowledged writes lost, the first Key" << lost.front();
    // Both bounds are needed: with no write accepted, or with all of them accepted, the test would
    // prove nothing about a disk filling up.
    EXPECT_GT(acknowledged, 0);
    EXPECT_LT(acknowledged, kWrites) << "the file-size limit never bit";
}

TEST(StoredSettingsFaultTest, ASecondCopyOnTheSameDataFolderRefusesToStart) {
    GameProcess game;
    Log::SetEcho(false);
    Prefs::Close();  // no connection crosses the fork
    // The child reports through ready that it holds the folder, and the parent lets it finish
    // through release. Without this handshake the second copy might start before the first has
    // opened the store.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The first copy: the real store, holding the folder until told to write and end.
        const bool opened = Prefs::Open(game.dataFolder()) == Storage::File;
        char byte = opened ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        // The write comes after the release, so the first copy proves it can still save once the
        // second was turned away. _exit skips the destructors and exit handlers that the child
        // inherited from the test process.
        _exit(opened && Prefs::SetInt("First", 1) ? 0 : 1);
    }
    // Once the parent's copy of the write end is closed, a child that dies early makes the read
    // below return 0 instead of blocking for good.
    close(ready[1]);
    close(release[0]);
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1);

    const GameRun second = game.Run(std::vector<std::string>{"pref set Second int 2"});
    // The refused copy must stop before it answers any command, and say why on stderr.
    EXPECT_EQ(second.exitCode, 3) << second.Transcript();
    EXPECT_TRUE(second.answers.empty()) << second.Transcript();
    EXPECT_NE(game.Stderr().find("another copy of the game is running on"), std::string::npos)
        << game.Stderr();

    const char go = 1;
    ASSERT_EQ(write(release[1], &go, 1), 1);
    int status = 0;
    // Waiting for the child to end also means it no longer holds the folder when the last run
    // starts.
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(ready[0]);
    close(release[1]);
    Log::SetEcho(true);

    const GameRun after = game.Run(std::vector<std::string>{"pref get First", "pref get Second"});
    EXPECT_EQ(after.exitCode, 0) << game.Stderr();
    // Only the first copy's value is there; the refused copy wrote nothing.
    EXPECT_EQ(after.answers, (std::vector<std::string>{"ok int 1", "ok absent"}));
}

struct ReadOnlyCase {
    const char* name;
    std::filesystem::perms folderMode;
    std::filesystem::perms fileMode;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredSettingsReadOnlyTest : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(StoredSettingsReadOnlyTest, AHealthyReadOnlyFileKeepsItsProgressAndSavesNothing) {
    GameProcess game;
    // The settings are first written by an ordinary run, because the modes set below would prevent
    // it.
    ASSERT_EQ(game.Run(std::vector<std::string>{"pref set UnlockedLevelsCount int 5",
                                                "pref set PlayerName string Ann"})
                  .answers,
              (std::vector<std::string>{"ok", "ok"}));
    const std::filesystem::path file = game.dataFolder() / "settings.db";
    // "nobody" must reach the data folder through the work folder.
    SetMode(game.folder(), kReadOnlyFolder);
    SetMode(file, GetParam().fileMode);
    SetMode(game.dataFolder(), GetParam().folderMode);

    GameProcessOptions player;
    // Root is not held back by permission bits, so the run needs an unprivileged user for the
    // modes to have any effect.
    player.unprivileged = true;
    const GameRun run =
        game.Run(std::vector<std::string>{"pref get UnlockedLevelsCount", "pref get PlayerName",
                                          "pref set UnlockedLevelsCount int 6",
                                          "pref get UnlockedLevelsCount"},
                 player);
    ASSERT_EQ(run.answers.size(), 4u) << game.Stderr();
    EXPECT_EQ(run.answers[0], "ok int 5") << game.Stderr();
    EXPECT_EQ(run.answers[1], "ok string \"Ann\"");
    EXPECT_TRUE(IsNotSaved(run.answers[2])) << run.answers[2];
    EXPECT_EQ(run.answers[3], "ok int 6") << "this run reads back what it could not save";
    EXPECT_NE(game.Stderr().find("changes will not be saved"), std::string::npos) << game.Stderr();

    // The modes are opened up again so that the ordinary run below can use the folder and file as
    // usual.
    SetMode(game.dataFolder(), kOpenFolder);
    SetMode(file, kReadOnly | std::filesystem::perms::owner_write);
    EXPECT_TRUE(DamagedFiles(game.dataFolder()).empty());
    // The answer is 5 and not 6: the change that was answered as not saved lived only in the run
    // that made it.
    EXPECT_EQ(game.Run(std::vector<std::string>{"pref get UnlockedLevelsCount"}).answers,
              (std::vector<std::string>{"ok int 5"}));
}

// In the second case the file itself has an owner write bit, but SQLite cannot create its journal
// or log files beside it in a read-only folder.
INSTANTIATE_TEST_SUITE_P(Faults, StoredSettingsReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile", kOpenFolder, kReadOnly},
                                           ReadOnlyCase{
                                               "ReadOnlyFolder", kReadOnlyFolder,
                                               kReadOnly | std::filesystem::perms::owner_write}),
                         [](const ::testing::TestParamInfo<ReadOnlyCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(StoredSettingsFaultTest, InAReadOnlyFolderWithoutSettingsNoWriteIsAnsweredOk) {
    GameProcess game;
    SetMode(game.folder(), kReadOnlyFolder);
    SetMode(game.dataFolder(), kReadOnlyFolder);
    GameProcessOptions player;
    player.unprivileged = true;
    // The "scene" command comes last to show that the game still answers after a refused write.
    const GameRun run = game.Run(
        std::vector<std::string>{"pref set TotalCoins int 200", "pref get TotalCoins", "scene"},
        player);
    ASSERT_EQ(run.answers.size(), 3u) << game.Stderr();
    EXPECT_TRUE(IsNotSaved(run.answers[0])) << run.answers[0];
    // The value is read back from memory within the run, although no file could be created for it.
    EXPECT_EQ(run.answers[1], "ok int 200");
    EXPECT_EQ(run.exitCode, 0) << "the game plays on";
    EXPECT_NE(game.Stderr().find("will not be kept"), std::string::npos) << game.Stderr();
    SetMode(game.dataFolder(), kOpenFolder);
    // The run must not leave even an empty settings.db behind.
    EXPECT_FALSE(std::filesystem::exists(game.dataFolder() / "settings.db"));
}

}  // namespace
}  // namespace lockhaul
