#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lockhaul {

/// The engine log: single lines at information or error level (line breaks and other control
/// characters in a text are written as escapes, so one event is always one line). Lines go to
/// standard error (never standard output, which belongs to the automation driver) and are kept
/// for `TakeRecorded`.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };

    /// Writes an information line.
    static void Info(std::string_view text);
    /// Writes an error line.
    static void Error(std::string_view text);
    /// Returns the lines written since the previous call, oldest first, and forgets them.
    static std::vector<Line> TakeRecorded();
    /// Turns the copy to standard error on or off (tests keep their output quiet with it).
    static void SetEcho(bool echo);

private:
    static void Write(Level level, std::string_view text);
};

}  // namespace lockhaul
