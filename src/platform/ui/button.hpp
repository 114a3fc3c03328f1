#pragma once

#include "platform/engine/event.hpp"
#include "platform/ui/selectable.hpp"

namespace lockhaul {

/// A push button: a tap (press and release over it) runs `onClick`.
class Button : public Selectable {
public:
    Event onClick;

    /// Runs `onClick` when the button is interactable (see Selectable::IsInteractable).
    void Press() override;
};

}  // namespace lockhaul
