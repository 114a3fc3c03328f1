#include "platform/engine/log.hpp"

#include <cstdio>
#include <mutex>

#include "platform/engine/quoted_value.hpp"

namespace lockhaul {
namespace {

// Worker threads inside the platform (scene parsing, audio) may log too, so the buffer is locked.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<Log::Line>& Recorded() {
    static std::vector<Log::Line> lines;
    return lines;
}
bool echo = true;

// Bounded so that a run that never asks for its log does not grow without limit; small (about
// 80 KB), so such a run reaches its full size within a few hundred scene changes.
constexpr size_t kMaxRecordedLines = 1000;

}  // namespace

void Log::Info(std::string_view text) {
    Write(Level::Info, text);
}
void Log::Error(std::string_view text) {
    Write(Level::Error, text);
}

void Log::SetEcho(bool value) {
    std::lock_guard lock(LogMutex());
    echo = value;
}

std::vector<Log::Line> Log::TakeRecorded() {
    std::lock_guard lock(LogMutex());
    std::vector<Line> out;
    out.swap(Recorded());
    return out;
}

void Log::Write(Level level, std::string_view text) {
    // One event is one line, whatever the text quotes: readers split the log at line breaks.
    std::string line = OneLine(text);
    std::lock_guard lock(LogMutex());
    if (echo) {
        std::fprintf(stderr, "[%s] %s\n", level == Level::Info ? "info" : "error", line.c_str());
    }
    auto& lines = Recorded();
    if (lines.size() >= kMaxRecordedLines) {
        lines.erase(lines.begin(), lines.begin() + kMaxRecordedLines / 2);
    }
    lines.push_back({level, std::move(line)});
}

}  // namespace lockhaul
