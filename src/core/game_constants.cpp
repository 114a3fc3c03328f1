#include "core/game_constants.hpp"

namespace lockhaul {

// Defined here, in one file and in this order, so they are set once before any game code runs.
const std::string GameConstants::Music = "Music";
const std::string GameConstants::Sound = "Sound";
const std::string GameConstants::TotalCoins = "TotalCoins";
const std::string GameConstants::TotalLevels = "TotalLevels";
const std::string GameConstants::SelectedLevel = "SelectedLevel";
const std::string GameConstants::UnlockedLevelsCount = "UnlockedLevelsCount";
const std::string GameConstants::PlayerCharacters = "PlayerCharacters";
const std::string GameConstants::QualitySetting = "QualitySetting";
const std::string GameConstants::CarControls = "CarControls";
const std::string GameConstants::PlayerName = "PlayerName";

}  // namespace lockhaul
