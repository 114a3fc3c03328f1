#pragma once

#include <vector>

#include "platform/engine/math.hpp"

namespace lockhaul::testing {

/// What a touch player has to go by at one moment: what the screen shows and how the vehicle
/// feels. Positions are world metres; only their ground-plane part matters.
struct DriverView {
    Vec3 position{0};       // the vehicle, where the camera follows it
    Vec3 forward{0, 0, 1};  // where its nose points
    Vec3 right{1, 0, 0};    // the side a steer of +1 turns to
    float speed = 0;        // along `forward`, m/s (negative backing up)
    bool checkpointShown = false;
    Vec3 checkpoint{0};        // the shown checkpoint, the one the guidance arrow points at
    Vec3 destination{0};       // the parking bay's marker on the map
    std::vector<Vec3> gates;   // the barrier gates' markers on the map
    std::vector<Vec3> movers;  // cars and walkers in sight
    bool cargoAboard = false;  // crates still on the bed
};

/// One decision on the touch controls: each button pressed or not.
struct TouchInput {
    int throttle = 0;  // 1 gas, 0 neither pedal, -1 brake (backwards once stopped)
    int steer = 0;     // -1 left, 0 neither button, 1 right
};

/// A careful player on touch buttons: steers left, right or not at all and presses gas, brake
/// or neither, once every decision period, from what the screen shows. It follows the shown
/// checkpoint in the right-hand lane, slows for every checkpoint (it cannot know whether the
/// road turns there until the next one shows), takes turns at walking pace, keeps well under the
/// speed limits with cargo aboard, waits for what moves in front of it, backs out when wedged and
/// stops in the bay once the last checkpoint is passed.
class CarefulDriver {
public:
    /// How often the player decides, seconds of game time.
    static constexpr float kDecisionSeconds = 0.1f;
    /// The fastest the player drives, m/s: on the straight, with cargo aboard, in a turn.
    static constexpr float kTopSpeed = 14.0f;
    static constexpr float kCargoSpeed = 8.0f;
    static constexpr float kTurnSpeed = 5.0f;

    /// The next decision, `kDecisionSeconds` after the previous one.
    TouchInput Decide(const DriverView& view);

    /// Times the player backed out after being wedged or blocked.
    int backOuts() const { return backOuts_; }
    /// Seconds spent standing with something in the way.
    float secondsWaited() const { return waited_; }

private:
    struct Aim {
        Vec3 point{0};       // where the player looks along the lane
        float error = 0;     // radians to turn towards it, positive to the right
        float toGo = 0;      // metres along the lane to the shown checkpoint or the bay's centre
        bool final = false;  // heading for the bay
    };
    void Remember(const DriverView& view);
    Aim Look(const DriverView& view) const;
    float WantedSpeed(const DriverView& view, const Aim& aim, float& clear) const;
    float ClearAhead(const DriverView& view, const Vec3& towards, bool straightOnly) const;
    int Steer(const DriverView& view, const Aim& aim);
    int Pedal(const DriverView& view, float wanted);
    bool BackingOut(const DriverView& view, const Aim& aim, float wanted, float clear,
                    TouchInput& out);

    bool started_ = false;
    Vec3 passed_{0};  // the checkpoint passed last, or where the drive began
    Vec3 shown_{0};   // the checkpoint shown at the last decision
    bool wasShown_ = false;
    Vec3 lastForward_{0, 0, 1};
    float turnRate_ = 0;  // radians per second, positive to the right
    int lastSteer_ = 0;
    float wheelsFelt_ = 0;  // how far the wheels are turned, in decisions of holding a button
    int lastThrottle_ = 0;
    int sinceBrakeTap_ = 0;  // decisions since the brake was last tapped
    float stuckFor_ = 0;
    float blockedFor_ = 0;
    float narrowFor_ = 0;  // seconds left of looking only straight ahead
    float backingFor_ = 0;
    int backSteer_ = 0;
    int backOuts_ = 0;
    float waited_ = 0;
};

}  // namespace lockhaul::testing
