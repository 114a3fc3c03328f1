/*
 * Stops at the first entry that still exists and is active in the hierarchy; an empty list gives
 * false.
 */
#include "menus/modal_queue.hpp"

#include "platform/engine/game_object.hpp"

namespace lockhaul {

bool ModalQueue::AnyShown(const std::vector<Ref<GameObject>>& dialogs) {
    for (const Ref<GameObject>& dialog : dialogs) {
        if (const GameObject* shown = dialog.Get(); shown && shown->activeInHierarchy()) {
            return true;
        }
    }
    return false;
}

}  // namespace lockhaul
