#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The game's click sound for the driving screen: the sound service lives in the first scene, so
/// a binding in the gameplay scene (the vehicle package's camera-change hook) reaches it through
/// this component.
class ButtonClickSound : public Component {
public:
    /// Plays the click for `caller` through the registered sound service; without one (a scene
    /// started on its own) an error line says the click was skipped.
    static void Play(const Component& caller);

    void PlayButtonClickSound() { Play(*this); }
};

}  // namespace lockhaul
