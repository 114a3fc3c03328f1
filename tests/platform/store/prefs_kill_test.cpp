#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_folder.hpp"

namespace lockhaul {
namespace {

// Writes cycle over this many keys, so later writes overwrite earlier ones, and every pass over the
// keys flips their type between integer and string.
constexpr int kKeys = 250;

std::string KeyOf(int write) {
    return "Key" + std::to_string(write % kKeys);
}

bool IsIntWrite(int write) {
    return (write / kKeys) % 2 == 0;
}

int IntOf(int round, int write) {
    return round * 1'000'000 + write;
}

std::string StringOf(int round, int write) {
    return "it's \"" + std::to_string(round) + std::string(1, '\0') + std::to_string(write) + "\"";
}

void DoWrite(int round, int write) {
    if (IsIntWrite(write)) {
        Prefs::SetInt(KeyOf(write), IntOf(round, write));
    } else {
        Prefs::SetString(KeyOf(write), StringOf(round, write));
    }
}

bool Holds(int round, int write) {
    const std::string key = KeyOf(write);
    if (IsIntWrite(write)) {
        return Prefs::TypeOf(key) == Prefs::Type::Int && Prefs::GetInt(key) == IntOf(round, write);
    }
    return Prefs::TypeOf(key) == Prefs::Type::String &&
           Prefs::GetString(key) == StringOf(round, write);
}

// What a key holds, for failure messages.
std::string Shown(const std::string& key) {
    switch (Prefs::TypeOf(key)) {
        case Prefs::Type::Int:
            return "int " + std::to_string(Prefs::GetInt(key));
        case Prefs::Type::String:
            return "string of " + std::to_string(Prefs::GetString(key).size()) + " bytes";
        case Prefs::Type::Absent:
            return "nothing";
        case Prefs::Type::Other:
            break;
    }
    return "another kind of value";
}

// Runs in the forked child: only the store, write(2) and _exit. Never returns.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& folder, int round, int ackFd) {
    if (Prefs::Open(folder) != Storage::File) {
        _exit(3);
    }
    for (int write = 0;; ++write) {
        DoWrite(round, write);
        if (::write(ackFd, &write, sizeof write) != static_cast<ssize_t>(sizeof write)) {
            _exit(4);
        }
    }
}

// Reads one acknowledgement; nothing at end of file.
std::optional<int> ReadAck(int fd) {
    int value = 0;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        const ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<size_t>(n);
    }
    return value;
}

int EnvironmentInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The last acknowledged write of one key, over all rounds so far.
struct LastWrite {
    int round = -1;
    int write = -1;
};

// A few rounds here; the soak runs hundreds (LOCKHAUL_KILL_ROUNDS, LOCKHAUL_KILL_SEED).
TEST(PrefsKillTest, EveryAcknowledgedWriteSurvivesSigkillAtRandomPoints) {
    Log::SetEcho(false);
    Log::TakeRecorded();
    testing::TempFolder folder;
    const int rounds = EnvironmentInt("LOCKHAUL_KILL_ROUNDS", 4);
    const int seed = EnvironmentInt("LOCKHAUL_KILL_SEED", 1);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<LastWrite> last(kKeys);
    long long totalAcknowledged = 0;

    for (int round = 0; round < rounds; ++round) {
        // Every third round is killed after a random time instead of a count of writes, so that
        // some kills land while the child is still opening (or creating) the file.
        const bool byTime = random() % 3 == 0;
        const int killAfter = byTime ? 0 : 1 + static_cast<int>(random() % 700);
        const useconds_t delayUs = byTime ? static_cast<useconds_t>(random() % 15000) : 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) +
                     (byTime ? " killed after " + std::to_string(delayUs) + " us"
                             : " killed after " + std::to_string(killAfter) + " writes"));
        // No connection may cross the fork.
        Prefs::Close();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(folder.path(), round, fds[1]);
        }
        close(fds[1]);

        int acknowledged = 0;
        if (byTime) {
            usleep(delayUs);
        }
        while (acknowledged < killAfter) {
            const std::optional<int> ack = ReadAck(fds[0]);
            if (!ack) {
                break;
            }
            ASSERT_EQ(*ack, acknowledged);
            ++acknowledged;
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Acknowledgements already in the pipe count too: those writes had returned.
        while (const std::optional<int> ack = ReadAck(fds[0])) {
            ASSERT_EQ(*ack, acknowledged);
            ++acknowledged;
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with status " << status;
        ASSERT_GE(acknowledged, killAfter);
        totalAcknowledged += acknowledged;

        // The killed child's claim on the folder ended with it.
        ASSERT_EQ(Prefs::Open(folder.path()), Storage::File);
        for (int write = 0; write < acknowledged; ++write) {
            last[write % kKeys] = {round, write};
        }
        // The one write that may have been cut short is the one after the last acknowledgement.
        const int inFlight = acknowledged;
        for (int key = 0; key < kKeys; ++key) {
            const bool kept = last[key].round < 0 ? Prefs::TypeOf(KeyOf(key)) == Prefs::Type::Absent
                                                  : Holds(last[key].round, last[key].write);
            const bool ok = kept || (inFlight % kKeys == key && Holds(round, inFlight));
            EXPECT_TRUE(ok) << "Key" << key << " lost write " << last[key].write << " of round "
                            << last[key].round << " (" << acknowledged
                            << " acknowledged this round; it holds " << Shown(KeyOf(key)) << ")";
        }
        // A write cut short may still have landed; later rounds must then find it.
        if (Holds(round, inFlight)) {
            last[inFlight % kKeys] = {round, inFlight};
        }
        for (const Log::Line& line : Log::TakeRecorded()) {
            EXPECT_NE(line.level, Log::Level::Error) << line.text;
        }
        if (HasFailure()) {
            break;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
    }
    std::printf("kill loop: %d rounds, %lld acknowledged writes, seed %d\n", rounds,
                totalAcknowledged, seed);
    Prefs::Close();
    Log::SetEcho(true);
}

}  // namespace
}  // namespace lockhaul
