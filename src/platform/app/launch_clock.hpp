#pragma once

#include <optional>
#include <string_view>

namespace lockhaul {

/// Milliseconds since this process was launched, for the start-up figures the windowed game
/// logs. The launch is the kernel's record of the process's start (in its clock ticks, 10 ms on
/// Linux, so a figure reads up to one tick high), which counts the program's loading and its
/// libraries' set-up that no clock of ours sees. Where the record cannot be read the count
/// starts when the program's statics are made instead.
class LaunchClock {
public:
    /// Milliseconds from the launch to now; never negative.
    static double MillisecondsSinceLaunch();

    /// The start time field of a /proc/<pid>/stat line, in clock ticks since boot; nullopt when
    /// the line is cut short or the field is not a number. The command name may hold spaces and
    /// parentheses: the fields are counted from its last closing parenthesis.
    static std::optional<unsigned long long> StartTicks(std::string_view statLine);
};

}  // namespace lockhaul
