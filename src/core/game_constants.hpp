#pragma once

#include <string>
#include <string_view>

namespace lockhaul {

/// The names of the scenes and of the stored-settings keys that several parts of the game share,
/// so that every part spells them the same way.
class GameConstants {
public:
    GameConstants() = delete;

    static constexpr std::string_view Splash = "Splash";
    static constexpr std::string_view MainMenu = "MainMenu";
    static constexpr std::string_view LevelSelection = "LevelSelection";
    static constexpr std::string_view Gameplay = "Gameplay";

    static const std::string Music;
    static const std::string Sound;
    static const std::string TotalCoins;
    static const std::string TotalLevels;
    static const std::string SelectedLevel;
    static const std::string UnlockedLevelsCount;
    static const std::string PlayerCharacters;
    static const std::string QualitySetting;
    static const std::string CarControls;
    static const std::string PlayerName;
};

}  // namespace lockhaul
