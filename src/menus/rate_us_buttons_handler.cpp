/*
 * Handles the two answers to the rate prompt: both set the time scale back to 1, ending the
 * slowdown begun by RatePromptHandler, before the store page opens or the prompt is destroyed.
 */
#include "menus/rate_us_buttons_handler.hpp"

#include "menus/store_links.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"

namespace lockhaul {

void RateUsButtonsHandler::RateUsYesPressed() {
    Time::SetTimeScale(1);
    StoreLinks::OpenStorePage();
}

void RateUsButtonsHandler::RateUsNoPressed() {
    Time::SetTimeScale(1);
    Destroy(&gameObject());
}

LOCKHAUL_COMPONENT(RateUsButtonsHandler,
                   operation("RateUsYesPressed", &RateUsButtonsHandler::RateUsYesPressed),
                   operation("RateUsNoPressed", &RateUsButtonsHandler::RateUsNoPressed));

}  // namespace lockhaul
