#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// Offers Hide for scene bindings (the end of a black-out's fade, a button).
class Deactivate : public Component {
public:
    /// Hides the object that carries this component.
    void Hide();
};

}  // namespace lockhaul
