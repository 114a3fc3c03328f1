#pragma once

#include <array>

#include "platform/engine/math.hpp"

namespace lockhaul {

/// The way still to drive in a mission: the checkpoint shown now, the ones chained after it, then
/// the parking zone. It is read fresh from the scene each time, so passing a checkpoint (which
/// hides it and shows the next) shortens it at once.
class RouteAhead {
public:
    /// Room to spare over the longest chain of the shipped levels; a longer one is cut.
    static constexpr int kMaxPoints = 32;

    /// The world positions of the remaining checkpoints in driving order, then the zone.
    std::array<Vec3, kMaxPoints> points{};
    int count = 0;
    /// How many of `points` are checkpoints (the rest, at most one, is the zone).
    int checkpoints = 0;
    bool hasZone = false;

    /// The route of the active scene now.
    static RouteAhead Now();
    /// Metres along the ground (heights ignored) from `from` through every point in order; 0
    /// without points.
    float GroundLengthFrom(const Vec3& from) const;
};

}  // namespace lockhaul
