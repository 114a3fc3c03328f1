#pragma once

#include <memory>

#include "bullet_floor.hpp"

namespace lockhaul {

class Level15Play;

/// Keeps a BulletFloor in step with a playing level: after each of the level's fixed steps the
/// floor takes the same step. The copy is made afresh (untimed) whenever the level's set of
/// collision objects changed, and its dynamic bodies are put back on the level's every few
/// steps (untimed) so that it keeps driving the same road.
class Level15Floor {
public:
    explicit Level15Floor(Level15Play& level) : level_(level) {}

    /// One floor step after a level frame that ran a fixed step; returns the seconds it took.
    double StepAfterLevel();

    /// Null before the first step.
    BulletFloor* floor() const { return floor_.get(); }
    int rebuilds() const { return rebuilds_; }
    /// Mean wheels on the ground per step after the floor's steps and the level's: the copy's
    /// truck rides on its wheels as the game's does.
    double floorWheelsDown() const { return steps_ ? double(floorWheels_) / steps_ : 0; }
    double levelWheelsDown() const { return steps_ ? double(levelWheels_) / steps_ : 0; }
    /// The farthest the copy's truck got from the level's before being put back, metres.
    double largestDrift() const { return largestDrift_; }

private:
    Level15Play& level_;
    std::unique_ptr<BulletFloor> floor_;
    int stepsSinceSync_ = 0;
    int rebuilds_ = 0;
    long long steps_ = 0;
    long long floorWheels_ = 0;
    long long levelWheels_ = 0;
    double largestDrift_ = 0;
};

}  // namespace lockhaul
