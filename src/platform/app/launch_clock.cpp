#include "platform/app/launch_clock.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace lockhaul {
namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's statics are made, just before main: the fallback start.
const Clock::time_point staticsMade = Clock::now();

// Fields of /proc/<pid>/stat after the command name: the state is field 3, the start time 22.
constexpr int kStartTimeFieldAfterName = 22 - 3;

Clock::time_point FindLaunch() {
    std::ifstream file("/proc/self/stat");
    const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<unsigned long long> ticks = LaunchClock::StartTicks(line);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!ticks || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) {
        return staticsMade;
    }
    // The start is counted on the boot clock; the steady clock runs at the same rate.
    const Clock::time_point now = Clock::now();
    const double startedSecondsAgo =
        static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 -
        static_cast<double>(*ticks) / static_cast<double>(ticksPerSecond);
    if (!(startedSecondsAgo >= 0) || startedSecondsAgo > 3600) {
        return staticsMade;  // a start we cannot trust: count from the statics instead
    }
    const Clock::time_point launch = now - std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(startedSecondsAgo));
    return launch < staticsMade ? launch : staticsMade;
}

}  // namespace

std::optional<unsigned long long> LaunchClock::StartTicks(std::string_view statLine) {
    const size_t nameEnd = statLine.rfind(')');
    if (nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    size_t at = nameEnd + 1;
    for (int field = 0; field <= kStartTimeFieldAfterName; ++field) {
        while (at < statLine.size() && statLine[at] == ' ') {
            ++at;
        }
        const size_t end = std::min(statLine.find(' ', at), statLine.size());
        if (at >= end) {
            return std::nullopt;
        }
        if (field == kStartTimeFieldAfterName) {
            const std::string_view text = statLine.substr(at, end - at);
            unsigned long long value = 0;
            const auto [stop, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || stop != text.data() + text.size()) {
                return std::nullopt;
            }
            return value;
        }
        at = end;
    }
    return std::nullopt;
}

double LaunchClock::MillisecondsSinceLaunch() {
    static const Clock::time_point launch = FindLaunch();
    return std::max(0.0, std::chrono::duration<double, std::milli>(Clock::now() - launch).count());
}

}  // namespace lockhaul
