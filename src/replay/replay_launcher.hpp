#pragma once

#include <string>

namespace lockhaul {

class Component;

/// The player's ways into and out of a replay, shared by the level selection, the result screens
/// and the replay's own buttons. Each loads its scene through the scene loader; `caller` is the
/// component whose button was pressed (for the loader's missing-service line).
class ReplayLauncher {
public:
    ReplayLauncher() = delete;

    /// Plays the best run stored for `level` (0-based). False with `error` set to a line to show
    /// when there is none or it is refused (damaged, or made on other levels); nothing loads then.
    static bool WatchBest(const Component& caller, int level, std::string& error);
    /// Plays the recording of the running replay again from its start; false with `error` set
    /// outside a replay or when it is refused.
    static bool WatchAgain(const Component& caller, std::string& error);
    /// Leaves for level selection.
    static void Leave(const Component& caller);
};

}  // namespace lockhaul
