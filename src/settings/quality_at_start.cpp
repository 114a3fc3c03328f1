/*
 * Hands over to the quality chooser's read-only path in Awake, so starting up writes no
 * preference.
 */
#include "settings/quality_at_start.hpp"

#include "platform/engine/registry.hpp"
#include "settings/mainmenu_settings_handler.hpp"

namespace lockhaul {

void QualityAtStart::Awake() {
    MainmenuSettingsHandler::ApplyStoredLevel();
}

LOCKHAUL_COMPONENT(QualityAtStart);

}  // namespace lockhaul
