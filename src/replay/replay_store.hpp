#pragma once

#include <optional>
#include <string>

#include "replay/run_recording.hpp"

namespace lockhaul {

/// The durable recordings of each level: the best run (won runs only, the shortest time taken
/// wins) and the last finished run (complete, fail or time up). They are kept in the settings
/// store as encoded byte strings, so they are written as durably as the settings are.
///
/// A stored run that does not decode, or was recorded on other content than this installation's
/// (an earlier version of the level), is refused with a logged error and moved to a "damaged"
/// key of its own (kept, never silently dropped); the level then has no run of that kind until
/// the next one is recorded.
class ReplayStore {
public:
    enum class Kind { Best, Last };

    ReplayStore() = delete;

    /// Offers a finished run: it becomes the level's last run, and its best when it is a win
    /// faster than the stored best (or there is none). Unfinished runs are not kept. Returns
    /// whether the store took every write it made.
    static bool Offer(const RunRecording& run);

    /// The run of this kind for `level`, or nothing (none stored, or a damaged one refused).
    static std::optional<RunRecording> Load(int level, Kind kind);
    /// Whether a run of this kind is stored for `level` (it may still turn out damaged).
    static bool Has(int level, Kind kind);

    /// The settings key a run is stored under, and where a damaged one is moved to.
    static std::string Key(int level, Kind kind);
    static std::string DamagedKey(int level, Kind kind);
};

}  // namespace lockhaul
