/*
 * Clears input and quit state before loading the first scene, so a quit requested during that load
 * is not wiped.
 */
#include "platform/app/game_start.hpp"

#include "platform/adnet/adnet_ticker.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"

namespace lockhaul {

bool StartGame(Engine& engine, const std::string& firstScene) {
    Input::Reset();
    Application::ResetQuit();
    adnet::AdNetTicker::Install(engine);
    return engine.LoadScene(firstScene);
}

}  // namespace lockhaul
