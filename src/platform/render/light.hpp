#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// The sun: a directional light shining along its object's forward (+Z) axis, of `color` times
/// `intensity`. With `shadows` it casts shadows on the quality levels that have them, darkening
/// shadowed surfaces by `shadowStrength` (0 none, 1 only ambient light left). The first active
/// light lights the scene. Headless it only holds state.
class Light : public Component {
public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.75f;

    /// The light of the scene: the first enabled light on an active object, or null.
    static Light* Active();
    /// The unit direction the light travels in (world space).
    Vec3 direction() const;
};

}  // namespace lockhaul
