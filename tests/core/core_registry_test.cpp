/*
 * Runs one registration check for each listed type: a row goes through GetParam to
 * ExpectRegistered, which does the comparing, and RegisteredTypeName names the test.
 */
#include <gtest/gtest.h>

#include "support/registered_type.hpp"

namespace lockhaul {
namespace {

// Scene files, named calls and the automation driver reach the core services by these names.
using testing::RegisteredType;

class CoreRegistryTest : public ::testing::TestWithParam<RegisteredType> {};

TEST_P(CoreRegistryTest, TypeIsRegisteredWithItsFieldsAndOperations) {
    testing::ExpectRegistered(GetParam());
}

// Rows hold the type's name, then its fields, then its operations. Spelling is mixed, with
// loadingScreen beside SceneToLoad, so copy a string exactly as the type registers it; a name
// changed there has to change here too.
INSTANTIATE_TEST_SUITE_P(
    Types, CoreRegistryTest,
    ::testing::Values(
        RegisteredType{"LoadingManager",
                       {"loadingScreen", "progressBar", "progressText", "SceneToLoad"},
                       {"LoadScene", "HideLoading"},
                       true},
        RegisteredType{"SplashController", {}, {"LoadMenu"}, false},
        RegisteredType{"SoundAndMusicController",
                       {"mainMenuMusic", "gameplayMusic", "Music", "buttonClick", "missionFailed",
                        "missionCompleted"},
                       {"PlayButtonClickSound", "PlayMissionFailSound", "PlayMissionCompleteSound",
                        "PlayMusic", "MuteMusic", "SetMainMenuMusic", "SetGameplayMusic"},
                       true}),
    testing::RegisteredTypeName);

}  // namespace
}  // namespace lockhaul
