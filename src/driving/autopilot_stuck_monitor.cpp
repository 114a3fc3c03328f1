#include "driving/autopilot_stuck_monitor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lockhaul {
namespace {

// Slower than this the truck counts as standing, m/s.
constexpr float kStanding = 0.3f;
// The way ahead allows less than this: held up, m/s.
constexpr float kHeldUp = 0.5f;
// Meaning to drive is wanting more than this, m/s.
constexpr float kMeaningToDrive = 1.0f;
// Standing this long while meaning to drive counts as wedged, seconds.
constexpr float kStuckSeconds = 2.5f;
// Held up by something moving this long, it looks only straight ahead; this long, it backs off.
constexpr float kBlockedSeconds = 2.0f;
constexpr float kGiveWaySeconds = 6.0f;
constexpr float kSidesIgnoredSeconds = 5.0f;
// Speed while edging past something at the side, m/s.
constexpr float kCreepSpeed = 1.5f;
// How long it backs off once wedged or giving way, seconds.
constexpr float kBackOffSeconds = 2.5f;

}  // namespace

void AutopilotStuckMonitor::Tick(float deltaSeconds) {
    sidesIgnored_ = std::max(sidesIgnored_ - deltaSeconds, 0.0f);
}

float AutopilotStuckMonitor::WayAhead(float clearSpeed, float speed, float deltaSeconds) {
    const bool heldUp = clearSpeed < kHeldUp && std::abs(speed) < kStanding;
    blockedFor_ = heldUp ? blockedFor_ + deltaSeconds : 0.0f;
    const float creep = sidesIgnored_ > 0 ? kCreepSpeed : std::numeric_limits<float>::infinity();
    if (blockedFor_ > kBlockedSeconds && sidesIgnored_ <= 0) {
        sidesIgnored_ = kSidesIgnoredSeconds;
    }
    if (blockedFor_ > kGiveWaySeconds) {
        blockedFor_ = 0;
        backingOff_ = kBackOffSeconds;
    }
    return creep;
}

bool AutopilotStuckMonitor::BackingOff(float deltaSeconds) {
    if (backingOff_ > 0) {
        backingOff_ -= deltaSeconds;
        return true;
    }
    return false;
}

void AutopilotStuckMonitor::Progress(float wantedSpeed, float speed, float deltaSeconds) {
    const bool standing = wantedSpeed > kMeaningToDrive && std::abs(speed) < kStanding;
    stuckFor_ = standing ? stuckFor_ + deltaSeconds : 0.0f;
    if (stuckFor_ > kStuckSeconds) {
        stuckFor_ = 0;
        backingOff_ = kBackOffSeconds;
    }
}

}  // namespace lockhaul
