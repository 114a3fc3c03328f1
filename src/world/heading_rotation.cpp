/*
 * Rebuilds the look rotation only when the normalized heading differs from the last one, whatever
 * its length.
 */
#include "world/heading_rotation.hpp"

namespace lockhaul {

Quat HeadingRotation::Toward(const Vec3& heading) {
    const Vec3 unit = glm::normalize(heading);
    if (unit != unit_) {
        unit_ = unit;
        rotation_ = QuatLookRotation(unit);
    }
    return rotation_;
}

}  // namespace lockhaul
