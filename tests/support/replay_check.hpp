#pragma once

#include "support/level_play.hpp"

namespace lockhaul::testing {

/// Replays the run `play` has just finished (the session's last) in the gameplay scene loaded
/// anew on the same engine, as the game does, and checks that it ends as `live` did: the same
/// result, time left, cargo and truck to the last bit, and nothing earned by watching (no level,
/// stars, rate-prompt count or stored run). Prints one line with the run's length.
void ExpectTheRunReplaysAlike(LevelPlay& play, const LevelResult& live);

}  // namespace lockhaul::testing
