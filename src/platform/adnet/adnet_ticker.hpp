#pragma once

#include "platform/engine/engine_subsystem.hpp"

namespace lockhaul {
class Engine;
}

namespace lockhaul::adnet {

/// Drives the ad network simulation from the engine's frame loop: once per frame, before any
/// game code runs, the simulation advances by the frame's real (unscaled) seconds, so every ad
/// event reaches the game on the main thread. Made on first use by Engine::Subsystem.
class AdNetTicker : public EngineSubsystem {
public:
    /// Advances the simulation by Time::unscaledDeltaTime(); an exception thrown by a game
    /// handler of an ad event is logged as an error line and the frame goes on.
    void FrameBegin() override;

    /// App start: reads the networks' behaviour from assets/adnet.json (problems are logged and
    /// defaults stand in) and makes sure `engine` ticks the simulation.
    static void Install(Engine& engine);
};

}  // namespace lockhaul::adnet
