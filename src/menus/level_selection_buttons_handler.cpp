/*
 * Runs the level-selection screen from stored progress. Start resets the pick, fills LevelButtons
 * and gives each button its lock state and stars; after that, taps arrive at LevelDidSelected. The
 * pick is kept twice, in the SelectedLevel preference and in pickedLevel_, which the replay button
 * uses, so a change must reach both. ShowPicked sets pickedLevel_ and redraws what depends on it,
 * but does not write the preference.
 */
#include "menus/level_selection_buttons_handler.hpp"

#include <string>

#include "ads/admob_ads.hpp"
#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "core/service_call.hpp"
#include "core/sound_and_music_controller.hpp"
#include "menus/level_selection_button.hpp"
#include "mission/level_stars.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "replay/replay_launcher.hpp"
#include "replay/replay_store.hpp"

namespace lockhaul {
void LevelSelectionButtonsHandler::Start() {
    ServiceCall::Run(*this, LoadingManager::Instance, "HideLoading",
                     [](LoadingManager& loader) { loader.HideLoading(); });
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowInterstitial",
                     [](AdmobAds& ads) { ads.ShowInterstitial(); });

    // Every visit starts with level 0 picked.
    Prefs::SetInt(GameConstants::SelectedLevel, 0);
    // Stored for other readers of the preference and read back just below, where a mismatch is
    // caught.
    Prefs::SetInt(GameConstants::TotalLevels, kTotalLevels);
    if (LevelButtonsParent) {
        LevelButtonsParent->SetActive(true);
    }
    TotalLevels_ = Prefs::GetInt(GameConstants::TotalLevels, kTotalLevels);
    if (TotalLevels_ != kTotalLevels) {
        // Only a failed store write gets here; a stray count must not size the button table.
        Log::Error("LevelSelectionButtonsHandler: stored level count " +
                   std::to_string(TotalLevels_) + " used as " + std::to_string(kTotalLevels));
        TotalLevels_ = kTotalLevels;
    }
    // With nothing stored the count is 1, so only level 0 is open.
    UnlockedLevelsCount_ = Prefs::GetInt(GameConstants::UnlockedLevelsCount, 1);

    // Needs TotalLevels_ to be final, since it sizes the table that the loop below indexes.
    CollectLevelButtons();
    for (int j = 0; j < TotalLevels_; ++j) {
        // The table has exactly TotalLevels_ entries here, so j stays in range; a level without a
        // child object has an empty entry and is reported below.
        GameObject* buttonObject = LevelButtons[j].Get();
        LevelSelectionButton* button =
            buttonObject ? buttonObject->GetComponent<LevelSelectionButton>() : nullptr;
        if (!button) {
            Log::Error("LevelSelectionButtonsHandler: level " + std::to_string(j) +
                       " has no LevelSelectionButton");
            continue;
        }
        // The count is compared with a 0-based index: a count of 3 opens levels 0, 1 and 2, and a
        // count above 15 opens all 15.
        if (j < UnlockedLevelsCount_) {
            button->UnlockButton();
        } else {
            button->LockButton();
        }
        button->ShowStars(LevelStars::Stored(j));
    }
    // The pick starts at level 0 on every visit, so the screen says so before any tap.
    ShowPicked(0);
}

// Compares every entry with the new pick, so the earlier mark goes out in the same pass; a level
// outside the table marks no button. It plays no click, which lets Start and a refused replay use
// it too.
void LevelSelectionButtonsHandler::ShowPicked(int level) {
    pickedLevel_ = level;
    for (int j = 0; j < static_cast<int>(LevelButtons.size()); ++j) {
        GameObject* buttonObject = LevelButtons[j].Get();
        if (auto* button =
                buttonObject ? buttonObject->GetComponent<LevelSelectionButton>() : nullptr) {
            button->ShowPicked(j == level);
        }
    }
    if (Text* label = PickedLevelText.Get()) {
        label->SetText(PickedLabel(level, LevelStars::Stored(level)));
    }
    if (GameObject* watch = WatchBestButton.Get()) {
        // Asked again on each call, because the answer differs by level and can change after a
        // refused replay.
        watch->SetActive(ReplayStore::Has(level, ReplayStore::Kind::Best));
    }
}

std::string LevelSelectionButtonsHandler::PickedLabel(int level, int stars) {
    // Level 0 without stars reads "LEVEL 1"; the two spaces are added only when stars follow.
    std::string label = "LEVEL " + std::to_string(level + 1);
    const std::string starsLabel = LevelSelectionButton::StarsLabel(stars);
    if (!starsLabel.empty()) {
        label += "  " + starsLabel;
    }
    return label;
}

// Rebuilds the table from nothing. A missing container or too few children leaves empty entries,
// which Start and ShowPicked both test for, so the screen still comes up.
void LevelSelectionButtonsHandler::CollectLevelButtons() {
    LevelButtons.assign(static_cast<size_t>(TotalLevels_), Ref<GameObject>());
    if (!LevelButtonsParent) {
        Log::Error("LevelSelectionButtonsHandler: LevelButtonsParent is not set");
        return;
    }
    Transform& container = LevelButtonsParent->transform();
    const int children = static_cast<int>(container.childCount());
    if (children != TotalLevels_) {
        Log::Error("LevelSelectionButtonsHandler: " + std::to_string(children) +
                   " level buttons for " + std::to_string(TotalLevels_) + " levels");
    }
    // Buttons beyond the number of levels are left as the scene has them.
    for (int i = 0; i < children && i < TotalLevels_; ++i) {
        LevelButtons[i] = &container.GetChild(i)->gameObject();
    }
}

void LevelSelectionButtonsHandler::LevelDidSelected(int levelNo) {
    SoundAndMusicController::PlayButtonClick(*this);
    // Stored at the tap, so NextButtonPressed has no level to pass to the scene it loads.
    Prefs::SetInt(GameConstants::SelectedLevel, levelNo);
    ShowPicked(levelNo);
}

void LevelSelectionButtonsHandler::NextButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    // The interstitial is asked for after the load, so the loader's own ad request comes first.
    ServiceCall::Run(*this, LoadingManager::Instance, "LoadScene", [](LoadingManager& loader) {
        loader.LoadScene(std::string(GameConstants::Gameplay));
    });
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowInterstitial",
                     [](AdmobAds& ads) { ads.ShowInterstitial(); });
}

// Leaves the stored pick as it is; the next Start sets it back to 0.
void LevelSelectionButtonsHandler::BackButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    ServiceCall::Run(*this, LoadingManager::Instance, "LoadScene", [](LoadingManager& loader) {
        loader.LoadScene(std::string(GameConstants::MainMenu));
    });
}

void LevelSelectionButtonsHandler::WatchBestButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    std::string error;
    if (!ReplayLauncher::WatchBest(*this, pickedLevel_, error)) {
        // A damaged run is moved aside by the store, so the button goes; the reason is logged.
        ShowPicked(pickedLevel_);
        // Must come after ShowPicked, which writes the usual pick text to this same label and
        // would replace the refusal. The refusal then stays until ShowPicked runs again, for
        // example at the next level tap.
        if (Text* label = PickedLevelText.Get()) {
            label->SetText(std::string(kRefusedLabel));
        }
    }
}

// LevelButtons is registered as a field, but Start replaces whatever list was set there.
LOCKHAUL_COMPONENT(LevelSelectionButtonsHandler,
                   field("LevelButtonsParent", &LevelSelectionButtonsHandler::LevelButtonsParent),
                   field("LevelButtons", &LevelSelectionButtonsHandler::LevelButtons),
                   field("PickedLevelText", &LevelSelectionButtonsHandler::PickedLevelText),
                   field("WatchBestButton", &LevelSelectionButtonsHandler::WatchBestButton),
                   operation("LevelDidSelected", &LevelSelectionButtonsHandler::LevelDidSelected),
                   operation("NextButtonPressed", &LevelSelectionButtonsHandler::NextButtonPressed),
                   operation("BackButtonPressed", &LevelSelectionButtonsHandler::BackButtonPressed),
                   operation("WatchBestButtonPressed",
                             &LevelSelectionButtonsHandler::WatchBestButtonPressed));

}  // namespace lockhaul
