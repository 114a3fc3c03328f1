#pragma once

namespace lockhaul::testing {

/// Script lines that go from the splash through the main menu's start button into level
/// selection, its scene started.
// The main menu shown and settled.
inline constexpr const char* kAtTheMainMenu = R"(
wait-scene MainMenu 10
expect ok
frames 2
)";

inline constexpr const char* kEnterLevelSelection = R"(
wait-scene MainMenu 20
expect ok
call MainMenuButtonsHandler.StartButtonPressed
expect ok
wait-scene LevelSelection 20
expect ok
frames 2
)";

}  // namespace lockhaul::testing
