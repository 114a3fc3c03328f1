#include "replay/replay_store.hpp"

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "replay/installed_levels.hpp"
#include "replay/run_codec.hpp"

namespace lockhaul {
namespace {

const char* KindName(ReplayStore::Kind kind) {
    return kind == ReplayStore::Kind::Best ? "best" : "last";
}

bool Store(int level, ReplayStore::Kind kind, const std::string& bytes) {
    return Prefs::SetString(ReplayStore::Key(level, kind), bytes);
}

}  // namespace

std::string ReplayStore::Key(int level, Kind kind) {
    return std::string("Replay.") + KindName(kind) + "." + std::to_string(level);
}

std::string ReplayStore::DamagedKey(int level, Kind kind) {
    return Key(level, kind) + ".damaged";
}

bool ReplayStore::Has(int level, Kind kind) {
    return Prefs::TypeOf(Key(level, kind)) == Prefs::Type::String;
}

std::optional<RunRecording> ReplayStore::Load(int level, Kind kind) {
    if (!Has(level, kind)) {
        return std::nullopt;
    }
    const std::string key = Key(level, kind);
    const std::string bytes = Prefs::GetString(key);
    RunRecording run;
    std::string error;
    if (RunCodec::Decode(bytes, run, error)) {
        if (run.level != level) {
            error = "it is a run of level " + std::to_string(run.level + 1);
        } else if (InstalledLevels::Check(run, error)) {
            return run;
        }
    }
    // Kept aside, not dropped: a damaged store is worth a look, and the next run of this kind
    // must not overwrite the only copy. A run made on another version of the level goes aside
    // too: it would not play out the same, and a slower win on this version must still become
    // the best that can be watched.
    Log::Error("The stored " + std::string(KindName(kind)) + " run of level " +
               std::to_string(level + 1) + " is refused (" + error + "); it is kept under " +
               DamagedKey(level, kind));
    if (Prefs::SetString(DamagedKey(level, kind), bytes)) {
        Prefs::SetInt(key, 0);
    }
    return std::nullopt;
}

bool ReplayStore::Offer(const RunRecording& run) {
    if (run.end.outcome == RunOutcome::Unfinished) {
        return true;
    }
    const std::string bytes = RunCodec::Encode(run);
    if (bytes.empty()) {
        Log::Error("The run of level " + std::to_string(run.level + 1) + " could not be packed");
        return false;
    }
    bool kept = Store(run.level, Kind::Last, bytes);
    if (!run.won()) {
        return kept;
    }
    const std::optional<RunRecording> best = Load(run.level, Kind::Best);
    if (!best || run.secondsTaken() < best->secondsTaken()) {
        kept = Store(run.level, Kind::Best, bytes) && kept;
    }
    return kept;
}

}  // namespace lockhaul
