#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lockhaul {

struct RunRecording;

/// The levels this installation ships, as far as a recorded run depends on them: each level's
/// vehicle and a fingerprint of the content it is played on (the gameplay scene, the templates it
/// places and the level's own content). A run recorded on other content would not play out the
/// same, so a replay of it is refused.
class InstalledLevels {
public:
    struct Level {
        std::string vehicle;
        std::uint64_t content = 0;
    };

    InstalledLevels() = delete;

    /// The level table of the shipped gameplay scene, read once per asset folder; empty (logged)
    /// when the scene cannot be read.
    static const std::vector<Level>& All();
    /// Whether `run` was recorded on this installation's content; `error` says why not, in a line
    /// a player can read.
    static bool Check(const RunRecording& run, std::string& error);
};

}  // namespace lockhaul
