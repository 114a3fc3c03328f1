/*
 * Pins the text of the shared scene and key constants against literals written out a second time,
 * so a changed constant has to be changed here on purpose.
 */
#include "core/game_constants.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace lockhaul {
namespace {

// Checked while compiling: giving the class a usable default constructor stops the build of this
// test.
static_assert(!std::is_default_constructible_v<GameConstants>, "GameConstants has no instances");

struct NameCase {
    std::string_view value;
    std::string_view text;
};

TEST(GameConstantsTest, SceneNamesAreTheScenesTexts) {
    const NameCase cases[] = {
        {GameConstants::Splash, "Splash"},
        {GameConstants::MainMenu, "MainMenu"},
        {GameConstants::LevelSelection, "LevelSelection"},
        {GameConstants::Gameplay, "Gameplay"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(c.value, c.text);
    }
}

TEST(GameConstantsTest, KeyNamesHoldTheirOwnNames) {
    const NameCase cases[] = {
        {GameConstants::Music, "Music"},
        {GameConstants::Sound, "Sound"},
        {GameConstants::TotalCoins, "TotalCoins"},
        {GameConstants::TotalLevels, "TotalLevels"},
        {GameConstants::SelectedLevel, "SelectedLevel"},
        {GameConstants::UnlockedLevelsCount, "UnlockedLevelsCount"},
        {GameConstants::PlayerCharacters, "PlayerCharacters"},
        {GameConstants::QualitySetting, "QualitySetting"},
        {GameConstants::CarControls, "CarControls"},
        {GameConstants::PlayerName, "PlayerName"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(c.value, c.text);
        // Comparing the views already covers their lengths; this one reports a stray character as
        // numbers. A "Music" that took in its terminating zero would show as 6 against 5.
        EXPECT_EQ(c.value.size(), c.text.size());
    }
}

}  // namespace
}  // namespace lockhaul
