#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Scene files, named calls and the automation driver reach the core services by these names.
struct RegisteredType {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> operations;
    bool hasInstance;
};

class CoreRegistryTest : public ::testing::TestWithParam<RegisteredType> {};

TEST_P(CoreRegistryTest, TypeIsRegisteredWithItsFieldsAndOperations) {
    const RegisteredType& expected = GetParam();
    const TypeInfo* info = Registry::Find(expected.name);
    ASSERT_NE(info, nullptr) << expected.name;
    ASSERT_TRUE(info->create);
    for (const std::string& field : expected.fields) {
        EXPECT_NE(info->FindField(field), nullptr) << expected.name << "." << field;
    }
    for (const std::string& operation : expected.operations) {
        EXPECT_NE(info->FindOperation(operation), nullptr) << expected.name << "." << operation;
    }
    EXPECT_EQ(static_cast<bool>(info->instance), expected.hasInstance);
}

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
    [](const ::testing::TestParamInfo<RegisteredType>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace lockhaul
