#include "level15_floor.hpp"

#include <algorithm>
#include <chrono>

#include "level15_play.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {
namespace {

// Steps between putting the copy's dynamic bodies back on the level's.
constexpr int kStepsPerSync = 10;
// Untimed steps after a copy is made: the broadphase finds its pairs and moves the resting
// proxies to its fixed tree, the contact manifolds fill up.
constexpr int kSettleSteps = 3;

}  // namespace

double Level15Floor::StepAfterLevel() {
    btDiscreteDynamicsWorld& source = *level_.physics().world();
    const Vehicle* player = level_.player() ? level_.player()->GetComponent<Vehicle>() : nullptr;
    const btRaycastVehicle* vehicle = player ? player->bulletVehicle() : nullptr;
    if (!floor_ || !floor_->Matches(source, vehicle)) {
        floor_.reset();
        floor_ = std::make_unique<BulletFloor>(source, vehicle);
        for (int i = 0; i < kSettleSteps; ++i) {
            floor_->Step();
        }
        ++rebuilds_;
        stepsSinceSync_ = 0;
    } else if (++stepsSinceSync_ >= kStepsPerSync) {
        largestDrift_ = std::max<double>(largestDrift_, floor_->vehicleDrift());
        floor_->Sync();
        stepsSinceSync_ = 0;
    }
    floor_->Follow();
    const auto began = std::chrono::steady_clock::now();
    floor_->Step();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ++steps_;
    floorWheels_ += floor_->wheelsOnGround();
    for (int i = 0; vehicle && i < vehicle->getNumWheels(); ++i) {
        levelWheels_ += vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    }
    return seconds;
}

}  // namespace lockhaul
