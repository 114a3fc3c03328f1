/*
 * Registers the gameplay scene's rate prompt; the class itself adds the count, its key and its
 * threshold to what RatePromptHandler does.
 */
#include "menus/game_play_rate_us_handler.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

// RateUsPrefeb, Rateusdialogue, WaitFor and showRateUsDialog are inherited, yet they are
// registered here under the derived class.
LOCKHAUL_COMPONENT(GamePlayRateUsHandler,
                   field("RateUsPrefeb", &GamePlayRateUsHandler::RateUsPrefeb),
                   field("Rateusdialogue", &GamePlayRateUsHandler::Rateusdialogue),
                   field("WaitFor", &GamePlayRateUsHandler::WaitFor),
                   field("gamepayrateuscount", &GamePlayRateUsHandler::gamepayrateuscount),
                   operation("showRateUsDialog", &GamePlayRateUsHandler::showRateUsDialog));

}  // namespace lockhaul
