/*
 * Looks up the cargo counter each frame, shows or hides the panel to match, and rewrites the line
 * when a figure has changed. The load is taken once from CargoTally and kept, so later losses
 * lower only the pieces on board.
 */
#include "mission/cargo_readout.hpp"

#include <string>

#include "mission/cargo_tally.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {

void CargoReadout::Update() {
    const LevelFailOnEmptyTrailer* counter = FindObjectOfType<LevelFailOnEmptyTrailer>();
    if (GameObject* panel = cargoPanel.Get()) {
        panel->SetActive(counter != nullptr);
    }
    Text* text = cargoText.Get();
    if (!counter || !text) {
        return;
    }
    // Negative means not counted yet; a load of 0 is a valid count and is not taken again.
    if (load_ < 0) {
        load_ = CargoTally::Now().load;
    }
    const int lost = counter->piecesLost();
    const int onBoard = load_ > lost ? load_ - lost : 0;
    const int allowance = counter->TotalActiveObjects > 0 ? counter->TotalActiveObjects : 0;
    // Both remembered figures start at -1, which the clamped values cannot equal, so the first
    // pass writes the text.
    if (onBoard == shownOnBoard_ && allowance == shownAllowance_) {
        return;
    }
    shownOnBoard_ = onBoard;
    shownAllowance_ = allowance;
    text->SetText("CARGO " + std::to_string(onBoard) + "/" + std::to_string(load_) +
                  "  \xC2\xB7  " +
                  (allowance > 0 ? std::to_string(allowance) + " MAY FALL" : "NONE MAY FALL"));
}

LOCKHAUL_COMPONENT(CargoReadout, field("cargoText", &CargoReadout::cargoText),
                   field("cargoPanel", &CargoReadout::cargoPanel));

}  // namespace lockhaul
