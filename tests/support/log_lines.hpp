#pragma once

#include <string>
#include <vector>

#include "platform/engine/log.hpp"

namespace lockhaul::testing {

/// The texts of the log lines of `level` recorded since the last take; the others are dropped.
inline std::vector<std::string> TakeLogLines(Log::Level level) {
    std::vector<std::string> texts;
    for (const Log::Line& line : Log::TakeRecorded()) {
        if (line.level == level) {
            texts.push_back(line.text);
        }
    }
    return texts;
}

}  // namespace lockhaul::testing
