/*
 * Switches off the whole object that carries the component when a scene binding calls Hide.
 */
#include "driving/deactivate.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void Deactivate::Hide() {
    gameObject().SetActive(false);
}

LOCKHAUL_COMPONENT(Deactivate, operation("Hide", &Deactivate::Hide));

}  // namespace lockhaul
