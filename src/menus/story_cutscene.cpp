#include "menus/story_cutscene.hpp"

#include "driving/cam_movement.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void StoryCutscene::OnEnable() {
    dialogSeen_ = false;
    putAway_.clear();
    for (const Ref<GameObject>& panel : Hidden) {
        if (GameObject* shown = panel.Get(); shown && shown->activeSelf()) {
            shown->SetActive(false);
            putAway_.push_back(panel);
        }
    }
}

void StoryCutscene::Update() {
    const GameObject* dialog = Dialog.Get();
    if (dialog && dialog->activeInHierarchy()) {
        dialogSeen_ = true;
        return;
    }
    // The dialog opens in the same tap as the cut-scene; until it has been seen, it is coming.
    if (!dialog || dialogSeen_) {
        End();
    }
}

void StoryCutscene::End() {
    for (const Ref<GameObject>& panel : putAway_) {
        if (GameObject* back = panel.Get()) {
            back->SetActive(true);
        }
    }
    putAway_.clear();
    if (CamMovement* sequence = Sequence.Get()) {
        Destroy(sequence);  // its scheduled cuts die with it
    }
    gameObject().SetActive(false);
}

LOCKHAUL_COMPONENT(StoryCutscene, field("Dialog", &StoryCutscene::Dialog),
                   field("Hidden", &StoryCutscene::Hidden),
                   field("Sequence", &StoryCutscene::Sequence));

}  // namespace lockhaul
