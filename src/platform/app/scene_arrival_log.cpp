/*
 * Boils per-frame notifications down to at most three log lines for an arrival: SceneRan rearms
 * both flags when the scene's name or number changes, and FramePresented then uses up each flag
 * once.
 */
#include "platform/app/scene_arrival_log.hpp"

#include <cmath>

#include "platform/engine/log.hpp"

namespace lockhaul {

void SceneArrivalLog::SceneRan(const std::string& activeScene, int sceneId,
                               double millisecondsSinceLaunch) {
    if (sceneId == sceneId_ && activeScene == scene_) {
        return;
    }
    scene_ = activeScene;
    sceneId_ = sceneId;
    drawn_ = false;
    tookInput_ = false;
    Write("active", millisecondsSinceLaunch);
}

void SceneArrivalLog::FramePresented(bool takesInput, double millisecondsSinceLaunch) {
    if (scene_.empty()) {
        return;
    }
    if (!drawn_) {
        drawn_ = true;
        Write("first drawn", millisecondsSinceLaunch);
    }
    // Independent of the drawn test, so one frame can write both lines, "first drawn" before
    // "takes input".
    if (takesInput && !tookInput_) {
        tookInput_ = true;
        Write("takes input", millisecondsSinceLaunch);
    }
}

void SceneArrivalLog::Write(const char* what, double millisecondsSinceLaunch) const {
    Log::Info("Window: scene " + scene_ + " " + what + " " +
              std::to_string(std::lround(millisecondsSinceLaunch)) + " ms after start");
}

}  // namespace lockhaul
