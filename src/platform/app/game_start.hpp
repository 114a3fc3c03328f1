#pragma once

#include <string>

namespace lockhaul {

class Engine;

/// The start-up steps both backends share: fresh input and quit state, the ad stand-ins ticking
/// with the engine, and the first scene loaded. Returns false (with an error line) when the first
/// scene cannot be loaded.
bool StartGame(Engine& engine, const std::string& firstScene);

}  // namespace lockhaul
