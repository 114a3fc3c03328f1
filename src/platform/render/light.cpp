/*
 * Finds the scene's light by asking the engine afresh on every call, so a light switched off or
 * destroyed is not returned later, and registers the component's fields by name.
 */
#include "platform/render/light.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

Light* Light::Active() {
    if (!Engine::HasCurrent()) {
        return nullptr;
    }
    for (Light* light : Engine::Current().FindObjectsOfType<Light>()) {
        if (light->isActiveAndEnabled()) {
            return light;
        }
    }
    return nullptr;
}

Vec3 Light::direction() const {
    return transform().forward();
}

LOCKHAUL_COMPONENT(Light, field("color", &Light::color), field("intensity", &Light::intensity),
                   field("shadows", &Light::shadows),
                   field("shadowStrength", &Light::shadowStrength));

}  // namespace lockhaul
