// Writes the settings file does not take: reported, logged once, read back in the same run and
// saved by the next write that gets through. The faults are real (a file-size limit, a folder
// held by another process), so each runs in a forked child that reports back through a pipe.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_folder.hpp"

namespace lockhaul {
namespace {

using testing::TempFolder;

// Runs `body` in a forked child with the store closed on both sides of the fork; the lines the
// child reports come back in order. Only the store, the log and write(2) run in the child.
std::vector<std::string> RunInChild(const std::function<void(std::string& report)>& body) {
    // An open database connection must not be carried across the fork, so the store is closed
    // while there is still one process.
    Prefs::Close();
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Log::SetEcho(false);
        std::string report;
        body(report);
        Prefs::Close();
        const ssize_t n = write(fds[1], report.data(), report.size());
        // _exit skips the exit handlers and static destructors copied from the parent. A report
        // written short gives status 1, which the parent turns into a failure.
        _exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    // While the parent holds a write end of its own, the read loop would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // Drains the pipe before waitpid, so a child with a long report cannot block on a full pipe
    // while the parent waits for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string KeyOf(int i) {
    return "Key" + std::to_string(i);
}

// 1200 bytes a value make 150 writes about 180,000 bytes, well past the 98,304 the test allows a
// file.
std::string ValueOf(int i) {
    return std::string(1200, static_cast<char>('a' + i % 26));
}

int CountLines(Log::Level level, const std::string& containing) {
    int count = 0;
    for (const Log::Line& line : Log::TakeRecorded()) {
        count += line.level == level && line.text.find(containing) != std::string::npos;
    }
    return count;
}

TEST(PrefsHeldWritesTest, WritesPastAFullDiskAreHeldReadBackAndSavedWhenThereIsRoomAgain) {
    TempFolder folder;
    constexpr int kWrites = 150;
    const std::vector<std::string> report = RunInChild([&](std::string& out) {
        if (Prefs::Open(folder.path()) != Storage::File) {
            out += "not opened\n";
            return;
        }
        // Drops what opening logged, so the count below covers the writes alone.
        Log::TakeRecorded();
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        // Lowers the soft limit alone; the hard limit stays, so the process may raise it again
        // further down.
        limit.rlim_cur = 96 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        int saved = 0;
        for (int i = 0; i < kWrites; ++i) {
            // SetString returns true when the value reached the file and false when it is held, so
            // the sum counts the saved ones.
            saved += Prefs::SetString(KeyOf(i), ValueOf(i));
        }
        out += "saved " + std::to_string(saved) + "\n";
        int readBack = 0;
        for (int i = 0; i < kWrites; ++i) {
            readBack += Prefs::GetString(KeyOf(i)) == ValueOf(i);
        }
        out += "read " + std::to_string(readBack) + "\n";
        out += "failures logged " +
               std::to_string(CountLines(Log::Level::Error, "could not store")) + "\n";
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        // This one successful write must also bring the held values to the file, which the parent
        // checks after reopening.
        out += std::string("room again ") + (Prefs::SetInt("Last", 1) ? "saved" : "held") + "\n";
        out += "recovery logged " + std::to_string(CountLines(Log::Level::Info, "saving again")) +
               "\n";
    });
    // A child that could not open the store sends a single line, which the message then shows.
    ASSERT_EQ(report.size(), 5u) << (report.empty() ? "" : report[0]);
    const int saved = std::stoi(report[0].substr(6));
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, kWrites) << "the file-size limit never bit";
    EXPECT_EQ(report[1], "read " + std::to_string(kWrites));
    EXPECT_EQ(report[2], "failures logged 1") << "one line for the run of failures";
    EXPECT_EQ(report[3], "room again saved");
    EXPECT_EQ(report[4], "recovery logged 1");

    Log::SetEcho(false);
    // The child's memory is gone, so whatever is read here has to come from the file.
    ASSERT_EQ(Prefs::Open(folder.path()), Storage::File);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(Prefs::GetString(KeyOf(i)), ValueOf(i)) << KeyOf(i);
    }
    EXPECT_EQ(Prefs::GetInt("Last"), 1);
    Prefs::Close();
    Log::SetEcho(true);
}

TEST(PrefsHeldWritesTest, AFolderHeldByAnotherProcessIsNotOpened) {
    TempFolder folder;
    Log::SetEcho(false);
    // The holder signals on ready once it has the folder, then blocks on release, so the parent's
    // attempt falls while the folder is held.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    Prefs::Close();
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The byte is 1 only if both the opening and the write succeeded.
        char byte = Prefs::Open(folder.path()) == Storage::File && Prefs::SetInt("Holder", 7);
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        // Leaves without closing the store, so the claim has to end with the process itself.
        _exit(0);
    }
    char opened = 0;
    ASSERT_EQ(read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1);

    Log::TakeRecorded();
    EXPECT_EQ(Prefs::Open(folder.path()), Storage::InUse);
    EXPECT_EQ(CountLines(Log::Level::Error, "is in use"), 1);
    EXPECT_EQ(Prefs::GetInt("Holder", -1), -1) << "nothing of the held folder is read";
    EXPECT_FALSE(Prefs::SetInt("Intruder", 1));
    EXPECT_TRUE(Prefs::DatabasePath().empty());

    const char go = 1;
    ASSERT_EQ(write(release[1], &go, 1), 1);
    // Reopening must wait until the holder is gone, as its claim lasts as long as it does.
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        close(fd);
    }
    ASSERT_EQ(Prefs::Open(folder.path()), Storage::File) << "the claim ends with its holder";
    EXPECT_EQ(Prefs::GetInt("Holder"), 7);
    // A write refused while the folder was in use must not turn up after a later opening.
    EXPECT_FALSE(Prefs::HasKey("Intruder"));
    Prefs::Close();
    Log::SetEcho(true);
}

}  // namespace
}  // namespace lockhaul
