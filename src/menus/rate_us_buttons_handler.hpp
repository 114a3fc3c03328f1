#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The rate prompt's answers. Neither is remembered, so the prompt keeps coming on its cycle.
class RateUsButtonsHandler : public Component {
public:
    /// Normal time again, then the store page of this app; the prompt stays up.
    void RateUsYesPressed();
    /// Normal time again, then the prompt (the object carrying this handler) goes.
    void RateUsNoPressed();
};

}  // namespace lockhaul
