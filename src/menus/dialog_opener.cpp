/*
 * Searches the object trees under the engine's roots for a name and activates the first match. The
 * walk is depth first, so a deep match under an earlier root beats a shallow one under a later
 * root.
 */
#include "menus/dialog_opener.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Tests the object before its children; null means that the whole subtree lacks the name, and the
// caller goes on to the next sibling or root.
GameObject* FindNamed(GameObject& object, const std::string& name) {
    if (object.name() == name) {
        return &object;
    }
    for (Transform* child : object.transform().children()) {
        if (GameObject* found = FindNamed(child->gameObject(), name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void DialogOpener::OpenDialog() {
    for (GameObject* root : Engine::Current().Roots()) {
        if (GameObject* dialog = FindNamed(*root, dialogName)) {
            dialog->SetActive(true);
            return;
        }
    }
    Log::Error("DialogOpener: no dialog '" + dialogName + "' in the scene");
}

LOCKHAUL_COMPONENT(DialogOpener, field("dialogName", &DialogOpener::dialogName),
                   operation("OpenDialog", &DialogOpener::OpenDialog));

}  // namespace lockhaul
