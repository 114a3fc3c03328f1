/*
 * Advances a chain of checkpoints by hiding the one passed and showing the next, or by scheduling
 * JobDone when there is none. Contacts from objects without the vehicle body tag change nothing.
 * RemoveUI is a separate operation that reports the game as completed to the scene handler.
 */
#include "mission/check_point_script.hpp"

#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/collider.hpp"

namespace lockhaul {

void CheckPointScript::Start() {
    // Replaces any reference set in the scene, even when the search finds no handler.
    gameplayscenehandler = FindObjectOfType<GameplaySceneHandler>();
}

void CheckPointScript::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(kVehicleBodyTag)) {
        return;
    }
    gameObject().SetActive(false);
    if (GameObject* next = nextChk.Get()) {
        next->SetActive(true);
        return;
    }
    Invoke("JobDone", kJobDoneDelaySeconds);
}

void CheckPointScript::JobDone() {
    // A scene without an arrow of this name is left as it is.
    if (GameObject* arrow = GameObject::Find(kArrowName)) {
        arrow->SetActive(false);
    }
}

void CheckPointScript::RemoveUI() {
    if (GameplaySceneHandler* handler = gameplayscenehandler.Get()) {
        handler->GameCompleted();
    } else {
        Log::Error("CheckPointScript found no GameplaySceneHandler; RemoveUI does nothing");
    }
}

LOCKHAUL_COMPONENT(CheckPointScript, field("nextChk", &CheckPointScript::nextChk),
                   field("gameplayscenehandler", &CheckPointScript::gameplayscenehandler),
                   operation("JobDone", &CheckPointScript::JobDone),
                   operation("RemoveUI", &CheckPointScript::RemoveUI));

}  // namespace lockhaul
