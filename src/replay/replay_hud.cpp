/*
 * Switches two lists of scene objects on or off in opposite ways when the scene wakes, depending
 * on whether a replay is on, and takes the player out of a replay.
 */
#include "replay/replay_hud.hpp"

#include "core/sound_and_music_controller.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "replay/replay_launcher.hpp"
#include "replay/replay_session.hpp"

namespace lockhaul {

void ReplayHud::ShowFor(bool replay, const std::vector<Ref<GameObject>>& playerOnly,
                        const std::vector<Ref<GameObject>>& replayOnly) {
    for (const Ref<GameObject>& object : playerOnly) {
        if (object) {
            object->SetActive(!replay);
        }
    }
    for (const Ref<GameObject>& object : replayOnly) {
        if (object) {
            object->SetActive(replay);
        }
    }
}

void ReplayHud::Awake() {
    // IsReplay counts a waiting request as well as a running replay, so the answer holds even
    // before SceneStarting has taken the request up.
    ShowFor(ReplaySession::IsReplay(), playerOnly, replayOnly);
}

void ReplayHud::LeaveReplayPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    ReplayLauncher::Leave(*this);
}

LOCKHAUL_COMPONENT(ReplayHud, field("playerOnly", &ReplayHud::playerOnly),
                   field("replayOnly", &ReplayHud::replayOnly),
                   operation("LeaveReplayPressed", &ReplayHud::LeaveReplayPressed));

}  // namespace lockhaul
