/*
 * Plays the click and stores the picked control number in Prefs, under the key that CarControls
 * reads when it starts.
 */
#include "driving/mainmenu_car_controls_setter.hpp"

#include "core/game_constants.hpp"
#include "driving/button_click_sound.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

void MainmenuCarControlsSetter::SetCarControlsPref(int ControlValue) {
    ButtonClickSound::Play(*this);
    // Needs no range check: CarControls takes anything but 2 and 3 as touch buttons.
    Prefs::SetInt(GameConstants::CarControls, ControlValue);
}

LOCKHAUL_COMPONENT(MainmenuCarControlsSetter,
                   operation("SetCarControlsPref", &MainmenuCarControlsSetter::SetCarControlsPref));

}  // namespace lockhaul
