#pragma once

#include <string>
#include <vector>

namespace lockhaul {

/// What the game's audio sources were asked to do, as the automation driver's `audio` command
/// reports it: `play SOURCE CLIP`, `oneshot SOURCE CLIP`, `stop SOURCE` (SOURCE = the path of the
/// source's object, CLIP = the clip's asset name). Kept at the source level, so it reads the same
/// with the silent mixer and with the sound device.
class AudioEventLog {
public:
    /// Adds one line; past kMaxLines the oldest line is dropped, so a run that never asks does
    /// not grow without bound (and reaches its full size of about 80 KB soon).
    static void Record(std::string line);
    /// The lines since the previous call, oldest first, and forgets them.
    static std::vector<std::string> Take();

    static constexpr size_t kMaxLines = 1000;
};

}  // namespace lockhaul
