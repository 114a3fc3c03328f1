#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The splash scene's controller: one second of game time after the scene starts, it asks the
/// loader for the main menu.
class SplashController : public Component {
public:
    static constexpr float kSplashSeconds = 1.0f;

    void Start() override;
    /// Asks the registered loader for "MainMenu"; std::runtime_error without a loader.
    void LoadMenu();
};

}  // namespace lockhaul
