#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The close button of any dialog: hides the object that carries this component.
class CloseDialgoueOnly : public Component {
public:
    void ClosethisDialogue();
};

}  // namespace lockhaul
