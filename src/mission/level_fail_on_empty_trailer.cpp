/*
 * Counts lost cargo pieces against the level's allowance and reports failure to the scene handler
 * found in Start once a loss exceeds it.
 */
#include "mission/level_fail_on_empty_trailer.hpp"

#include <string>

#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void LevelFailOnEmptyTrailer::Start() {
    gamemanager = FindObjectOfType<GameplaySceneHandler>();
}

void LevelFailOnEmptyTrailer::ReduceTotalActiveObjects() {
    // Counted before the allowance is checked, so piecesLost, which the star rating reads,
    // includes losses beyond it.
    ++piecesLost_;
    // With an allowance of 2, the first two losses lower it to 1 and 0, and the third reports
    // failure. Repeated reports are harmless because the handler keeps its first outcome.
    if (TotalActiveObjects <= 0) {
        // The allowance is used up: every further loss reports failure again.
        if (GameplaySceneHandler* handler = gamemanager.Get()) {
            handler->GameFailed();
        } else {
            Log::Error("The cargo is lost but the cargo counter found no GameplaySceneHandler");
        }
        return;
    }
    --TotalActiveObjects;
    Log::Info(kReducedLine + std::to_string(TotalActiveObjects));
}

LOCKHAUL_COMPONENT(LevelFailOnEmptyTrailer,
                   field("gamemanager", &LevelFailOnEmptyTrailer::gamemanager),
                   field("TotalActiveObjects", &LevelFailOnEmptyTrailer::TotalActiveObjects),
                   operation("ReduceTotalActiveObjects",
                             &LevelFailOnEmptyTrailer::ReduceTotalActiveObjects));

}  // namespace lockhaul
