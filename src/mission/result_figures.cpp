/*
 * Turns the state of a finished mission into lines of text at the moment the screen is enabled;
 * nothing here refreshes them afterwards. OnEnable reads the timer, the selected level and the
 * cargo tally, the two line helpers word the cargo figures, and Show writes a line to its field.
 * Stars are worked out for a win alone and then compared with the stored ones for the new-best
 * mark.
 */
#include "mission/result_figures.hpp"

#include <algorithm>
#include <string>

#include "core/game_constants.hpp"
#include "mission/cargo_tally.hpp"
#include "mission/game_manager.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "mission/level_stars.hpp"
#include "mission/timer.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "replay/replay_session.hpp"

namespace lockhaul {
namespace {

// An unset text field is skipped, so a screen may leave out figures it has no room for.
void Show(const Ref<Text>& text, const std::string& line) {
    if (Text* shown = text.Get()) {
        shown->SetText(line);
    }
}

// A load of zero counts as no cargo, which avoids "0 OF 0". With a load of 8 and 6 on board the
// line is "6 OF 8".
std::string KeptLine(const CargoTally& cargo) {
    if (!cargo.counted || cargo.load == 0) {
        return "NO CARGO";
    }
    return std::to_string(cargo.onBoard()) + " OF " + std::to_string(cargo.load);
}

// The tally holds the allowance still left, so adding the losses gives back what the level
// allowed. A win with 1 lost and 2 left reads "1 OF 3 ALLOWED"; a cargo failure with 3 lost and 0
// left reads "3 OF 2 ALLOWED".
std::string LossesLine(const CargoTally& cargo, MissionResult result) {
    if (!cargo.counted) {
        return "NONE";
    }
    // Once the allowance is used up the next loss fails the mission, so a cargo failure has lost
    // one piece more than the level allowed; any other result lost at most the allowance.
    const int allowed =
        std::max(0, cargo.allowance + cargo.lost - (result == MissionResult::CargoLost ? 1 : 0));
    return std::to_string(cargo.lost) + " OF " + std::to_string(allowed) + " ALLOWED";
}

}  // namespace

std::string ResultFigures::StarsLine(int stars) {
    return LevelStars::Row(stars);
}

void ResultFigures::OnEnable() {
    const Timer* timer = Timer::Instance.Get();
    const GameManager* manager = GameManager::Instance.Get();
    const float limit = manager ? manager->selectedLevelInfo.levelTime : 0;
    // A tick can carry the time below zero, for example from 3 to -4 with an interval of 7, so it
    // is clamped before use.
    const float left = timer ? std::max(timer->CurrentTime, 0.0f) : 0;
    // Both values are in sixtieths of a second: a limit of 7200 with 1800 left gives 5400, shown
    // as "01:30".
    Show(timeTakenText, Timer::FormatRemaining(std::max(limit - left, 0.0f)));
    Show(timeLeftText, Timer::FormatRemaining(left));
    const CargoTally cargo = CargoTally::Now();
    Show(cargoText, KeptLine(cargo));
    Show(lossesText, LossesLine(cargo, result));

    int stars = 0;
    bool newBest = false;
    if (result == MissionResult::Won) {
        stars = GameplaySceneHandler::StarsOfThisWin();
        const int level = Prefs::GetInt(GameConstants::SelectedLevel, 0);
        // A replay keeps no stars, so it sets no new best either.
        newBest = !ReplaySession::IsReplay() && stars > LevelStars::Stored(level);
    }
    Show(starsText, StarsLine(stars));
    // The mark is set either way, so one left visible by an earlier showing is hidden again.
    if (GameObject* mark = newBestMark.Get()) {
        mark->SetActive(newBest);
    }
}

LOCKHAUL_COMPONENT(ResultFigures, field("result", &ResultFigures::result),
                   field("timeTakenText", &ResultFigures::timeTakenText),
                   field("timeLeftText", &ResultFigures::timeLeftText),
                   field("cargoText", &ResultFigures::cargoText),
                   field("lossesText", &ResultFigures::lossesText),
                   field("starsText", &ResultFigures::starsText),
                   field("newBestMark", &ResultFigures::newBestMark));

}  // namespace lockhaul
