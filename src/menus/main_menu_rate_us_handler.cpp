/*
 * Registers the main menu's rate prompt, giving the registry four fields and one operation by
 * name.
 */
#include "menus/main_menu_rate_us_handler.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

// Each string is separate from its member pointer, so renaming a member in C++ leaves the
// registered name unchanged until the string is edited too.
LOCKHAUL_COMPONENT(MainMenuRateUsHandler,
                   field("RateUsPrefeb", &MainMenuRateUsHandler::RateUsPrefeb),
                   field("Rateusdialogue", &MainMenuRateUsHandler::Rateusdialogue),
                   field("WaitFor", &MainMenuRateUsHandler::WaitFor),
                   field("mainmenurateuscount", &MainMenuRateUsHandler::mainmenurateuscount),
                   operation("showRateUsDialog", &MainMenuRateUsHandler::showRateUsDialog));

}  // namespace lockhaul
