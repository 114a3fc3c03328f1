/*
 * Lays out the buttons of a result screen and handles the replay ones among them. Enabling the row
 * clears the refusal text and arranges the buttons, and the next Update arranges them once more.
 * The press handlers hand over to ReplayLauncher and show its error text when it refuses.
 */
#include "mission/result_button_row.hpp"

#include "core/game_constants.hpp"
#include "core/sound_and_music_controller.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "replay/replay_hud.hpp"
#include "replay/replay_launcher.hpp"
#include "replay/replay_session.hpp"
#include "replay/replay_store.hpp"

namespace lockhaul {
namespace {

// In a replay the level comes from the recording, since the stored selection need not be the level
// being shown.
int LevelPlayed() {
    if (const RunRecording* replayed = ReplaySession::Replayed()) {
        return replayed->level;
    }
    return Prefs::GetInt(GameConstants::SelectedLevel, 0);
}

}  // namespace

void ResultButtonRow::OnEnable() {
    ShowRefusal("");
    Arrange();
    // The second pass picks up buttons or a stored recording that changed after this call. The
    // flag is then cleared, so later frames do no layout work.
    lookAgain_ = true;
}

void ResultButtonRow::Update() {
    if (lookAgain_) {
        lookAgain_ = false;
        Arrange();
    }
}

void ResultButtonRow::Arrange() {
    const bool replay = ReplaySession::IsReplay();
    // Visibility has to be settled before the count below, because hidden buttons take no place in
    // the row.
    ReplayHud::ShowFor(replay, playerOnly, replayOnly);
    if (GameObject* watch = watchBestButton.Get()) {
        watch->SetActive(!replay && ReplayStore::Has(LevelPlayed(), ReplayStore::Kind::Best));
    }
    int shown = 0;
    for (const Ref<GameObject>& button : rowButtons) {
        shown += button && button->activeSelf() ? 1 : 0;
    }
    // Centres the row on 0: three buttons with a spacing of 100 land at -100, 0 and 100, and a
    // single one lands at 0.
    float x = -0.5f * static_cast<float>(shown - 1) * buttonSpacing;
    for (const Ref<GameObject>& button : rowButtons) {
        if (!button || !button->activeSelf()) {
            continue;
        }
        if (auto* rect = button->GetComponent<RectTransform>()) {
            rect->anchoredPosition.x = x;
        }
        // Advances for each shown button, even one without a RectTransform, to match the count
        // above.
        x += buttonSpacing;
    }
}

void ResultButtonRow::ShowRefusal(const std::string& line) {
    if (Text* text = refusalText.Get()) {
        text->SetText(line);
    }
}

void ResultButtonRow::WatchBestPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    std::string error;
    if (!ReplayLauncher::WatchBest(*this, LevelPlayed(), error)) {
        ShowRefusal(error);
        // Arranging again asks the store anew whether a best run exists, so the button goes away
        // if the recording is no longer there.
        Arrange();
    }
}

void ResultButtonRow::WatchAgainPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    std::string error;
    if (!ReplayLauncher::WatchAgain(*this, error)) {
        ShowRefusal(error);
    }
}

void ResultButtonRow::LeaveReplayPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    ReplayLauncher::Leave(*this);
}

LOCKHAUL_COMPONENT(ResultButtonRow, field("rowButtons", &ResultButtonRow::rowButtons),
                   field("playerOnly", &ResultButtonRow::playerOnly),
                   field("replayOnly", &ResultButtonRow::replayOnly),
                   field("watchBestButton", &ResultButtonRow::watchBestButton),
                   field("refusalText", &ResultButtonRow::refusalText),
                   field("buttonSpacing", &ResultButtonRow::buttonSpacing),
                   operation("WatchBestPressed", &ResultButtonRow::WatchBestPressed),
                   operation("WatchAgainPressed", &ResultButtonRow::WatchAgainPressed),
                   operation("LeaveReplayPressed", &ResultButtonRow::LeaveReplayPressed));

}  // namespace lockhaul
