#pragma once

#include <vector>

#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;

/// One modal dialog at a time: a prompt that comes due while another dialog is up waits until
/// that one is closed.
class ModalQueue {
public:
    ModalQueue() = delete;

    /// Whether any of `dialogs` is shown now (destroyed or unset entries count as closed).
    static bool AnyShown(const std::vector<Ref<GameObject>>& dialogs);
};

}  // namespace lockhaul
