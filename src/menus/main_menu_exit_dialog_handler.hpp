#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The exit confirmation dialog of the main menu: No closes it, Yes leaves the game. Both answers
/// bring normal time back, since the dialog may be answered while a rate prompt slowed it.
class MainMenuExitDialogHandler : public Component {
public:
    void ExitGameplayNoPressed();
    void ExitGameplayYesPressed();
};

}  // namespace lockhaul
