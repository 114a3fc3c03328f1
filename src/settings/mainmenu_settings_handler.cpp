/*
 * Applies a graphics quality level and keeps the choice in the preferences. Button presses and
 * Start go through QualitySettingsFunctions, which writes a valid level back, while
 * ApplyStoredLevel only reads. Both fall back to the lowest level for a value out of range.
 */
#include "settings/mainmenu_settings_handler.hpp"

#include "core/game_constants.hpp"
#include "core/sound_and_music_controller.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

void MainmenuSettingsHandler::Start() {
    // This takes the storing path, so with nothing stored the default 1 is written as well as
    // applied.
    QualitySettingsFunctions(Prefs::GetInt("QualitySetting", 1));
}

void MainmenuSettingsHandler::ApplyStoredLevel() {
    // The default is itself a valid level, so a missing entry needs no case of its own.
    const int stored = Prefs::GetInt(GameConstants::QualitySetting, kLowestLevel);
    Application::SetQualityLevel(stored >= kLowestLevel && stored <= kHighestLevel ? stored
                                                                                   : kLowestLevel);
}

void MainmenuSettingsHandler::QualitysettingsCheck(int Value) {
    SoundAndMusicController::PlayButtonClick(*this);
    QualitySettingsFunctions(Value);
}

void MainmenuSettingsHandler::QualitySettingsFunctions(int QualitySettingVal) {
    if (QualitySettingVal >= kLowestLevel && QualitySettingVal <= kHighestLevel) {
        Application::SetQualityLevel(QualitySettingVal);
        Prefs::SetInt(GameConstants::QualitySetting, QualitySettingVal);
    } else {
        // The stored value is left alone: asking for 7 applies level 1 but keeps an earlier stored
        // 3.
        Application::SetQualityLevel(kLowestLevel);
    }
}

LOCKHAUL_COMPONENT(MainmenuSettingsHandler,
                   operation("QualitysettingsCheck",
                             &MainmenuSettingsHandler::QualitysettingsCheck),
                   operation("QualitySettingsFunctions",
                             &MainmenuSettingsHandler::QualitySettingsFunctions));

}  // namespace lockhaul
