/*
 * Reads a collider's surface numbers into a checked set, combines two sets into the one for their
 * contact, and copies sets to and from Bullet objects. Checking happens only while a collider is
 * read. The other steps take their numbers as they come, so a set filled by hand must already be
 * finite and not negative.
 */
#include "platform/physics/surface_material.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/game_object.hpp"
#include "platform/physics/collider.hpp"

namespace lockhaul {
namespace {

// Bullet's cap on a combined friction (MAX_FRICTION in btManifoldResult.cpp).
constexpr float kMaxCombinedFriction = 10;

// Appends the field's name to the list on failure, with a comma from the second on, so two bad
// fields read "friction, restitution".
float Checked(float value, float fallback, const char* name, std::string& error) {
    if (std::isfinite(value) && value >= 0) {
        return value;
    }
    error += std::string(error.empty() ? "" : ", ") + name;
    return fallback;
}

}  // namespace

SurfaceMaterial SurfaceMaterial::Of(const Collider& collider, std::string& error) {
    const SurfaceMaterial defaults;
    std::string bad;
    SurfaceMaterial m;
    m.friction = Checked(collider.friction(), defaults.friction, "friction", bad);
    m.rollingFriction =
        Checked(collider.rollingFriction(), defaults.rollingFriction, "rollingFriction", bad);
    m.restitution = Checked(collider.restitution(), defaults.restitution, "restitution", bad);
    // Nothing is written to `error` when all values are good, so the caller passes in an empty
    // string to tell the cases apart.
    if (!bad.empty()) {
        error = collider.typeName() + " on '" + collider.gameObject().Path() + "': " + bad +
                " must be a finite number, not negative; using the default";
    }
    return m;
}

SurfaceMaterial SurfaceMaterial::Combine(const SurfaceMaterial& a, const SurfaceMaterial& b) {
    SurfaceMaterial c;
    c.friction = std::min(a.friction * b.friction, kMaxCombinedFriction);
    // Rolling friction 0.1 with friction 0.5 against 0 with 0.8 gives 0.1 * 0.8 + 0 * 0.5 = 0.08.
    c.rollingFriction = std::min(a.rollingFriction * b.friction + b.rollingFriction * a.friction,
                                 kMaxCombinedFriction);
    c.restitution = a.restitution * b.restitution;
    return c;
}

SurfaceMaterial SurfaceMaterial::Read(const btCollisionObject& object) {
    return {static_cast<float>(object.getFriction()),
            static_cast<float>(object.getRollingFriction()),
            static_cast<float>(object.getRestitution())};
}

void SurfaceMaterial::ApplyTo(btCollisionObject& object) const {
    object.setFriction(friction);
    object.setRollingFriction(rollingFriction);
    object.setRestitution(restitution);
}

}  // namespace lockhaul
