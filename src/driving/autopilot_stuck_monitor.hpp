#pragma once

namespace lockhaul {

/// Notices when the mission autopilot stops getting anywhere and says what to do about it.
/// Held up by something moving (a car waiting for the truck while the truck waits for it), it
/// first looks only straight ahead and creeps for a few seconds; if that stays, and whenever the
/// truck stands while meaning to drive (wedged), it backs off for a while to let it pass.
class AutopilotStuckMonitor {
public:
    /// Counts down the time left looking only straight ahead; first thing in a frame.
    void Tick(float deltaSeconds);
    /// Whether only what stands straight ahead counts as in the way this frame.
    bool straightAheadOnly() const { return sidesIgnored_ > 0; }
    /// Takes in how fast the way ahead allows (`clearSpeed`) at `speed`, both m/s; answers the
    /// speed it may creep at (infinite when it need not creep).
    float WayAhead(float clearSpeed, float speed, float deltaSeconds);
    /// Whether it is backing off this frame; counts the time down.
    bool BackingOff(float deltaSeconds);
    /// Takes in the speed it meant to drive at and the one it drives at, m/s.
    void Progress(float wantedSpeed, float speed, float deltaSeconds);

private:
    float stuckFor_ = 0;
    float backingOff_ = 0;
    float blockedFor_ = 0;
    float sidesIgnored_ = 0;
};

}  // namespace lockhaul
