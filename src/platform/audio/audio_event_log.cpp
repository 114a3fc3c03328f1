/*
 * Keeps a bounded queue of text lines in one function-local static: Record appends at the back,
 * dropping the front line once kMaxLines are held, and Take copies the queue out and empties it.
 */
#include "platform/audio/audio_event_log.hpp"

#include <deque>

namespace lockhaul {
namespace {

std::deque<std::string>& Lines() {
    static std::deque<std::string> lines;
    return lines;
}

}  // namespace

void AudioEventLog::Record(std::string line) {
    std::deque<std::string>& lines = Lines();
    if (lines.size() >= kMaxLines) {
        lines.pop_front();
    }
    lines.push_back(std::move(line));
}

std::vector<std::string> AudioEventLog::Take() {
    std::deque<std::string>& lines = Lines();
    std::vector<std::string> taken(lines.begin(), lines.end());
    lines.clear();
    return taken;
}

}  // namespace lockhaul
