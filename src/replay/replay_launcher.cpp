#include "replay/replay_launcher.hpp"

#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "core/service_call.hpp"
#include "platform/engine/time.hpp"
#include "replay/replay_session.hpp"
#include "replay/run_recording.hpp"

namespace lockhaul {
namespace {

bool LoadScene(const Component& caller, std::string_view scene) {
    // A replay plays its recorded time scale (a paused stretch is 0): the next scene starts at 1.
    Time::SetTimeScale(1);
    return ServiceCall::Run(
        caller, LoadingManager::Instance, "LoadScene",
        [scene](LoadingManager& loader) { loader.LoadScene(std::string(scene)); });
}

bool StartRequested(const Component& caller, std::string& error) {
    if (LoadScene(caller, GameConstants::Gameplay)) {
        return true;
    }
    // Without the loader nothing would take the request up; the next mission stays the player's.
    ReplaySession::CancelRequest();
    error = "The replay cannot start here.";
    return false;
}

}  // namespace

bool ReplayLauncher::WatchBest(const Component& caller, int level, std::string& error) {
    error.clear();
    // A refusal is logged with its reason where it is found (the store, the session).
    if (!ReplaySession::RequestStored(level, true, &error)) {
        return false;
    }
    return StartRequested(caller, error);
}

bool ReplayLauncher::WatchAgain(const Component& caller, std::string& error) {
    error.clear();
    const RunRecording* replayed = ReplaySession::Replayed();
    if (!replayed) {
        error = "There is no replay to watch again.";
        return false;
    }
    if (!ReplaySession::Request(*replayed, &error)) {
        return false;
    }
    return StartRequested(caller, error);
}

void ReplayLauncher::Leave(const Component& caller) {
    LoadScene(caller, GameConstants::LevelSelection);
}

}  // namespace lockhaul
