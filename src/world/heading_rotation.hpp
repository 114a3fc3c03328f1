#pragma once

#include "platform/engine/math.hpp"

namespace lockhaul {

/// The rotation that faces a road user along a heading, kept for the next step: a car or walker
/// mostly goes straight on, and the rotation is then the same as before.
class HeadingRotation {
public:
    /// The rotation looking along `heading` (any length, not zero) with up kept up.
    Quat Toward(const Vec3& heading);

private:
    Vec3 unit_{0, 0, 0};
    Quat rotation_{1, 0, 0, 0};
};

}  // namespace lockhaul
