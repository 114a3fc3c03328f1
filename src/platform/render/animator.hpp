#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Transform;

/// A two-pose animation controller: the named triggers "Open" and "Close" swing `arm` about its
/// local `axis` to `openAngle` or back to `closedAngle` over `swingSeconds` of game time. The
/// arm's rotation in the file is the closed pose. Firing the trigger of the pose it is already
/// heading for changes nothing, so a trigger fired every physics step is harmless.
class Animator : public Component {
public:
    enum class State { Closed, Opening, Open, Closing };

    Ref<Transform> arm;         // the swinging part, usually a child
    Vec3 axis{0, 0, 1};         // local axis of the swing
    float closedAngle = 0;      // degrees
    float openAngle = 85;       // degrees
    float swingSeconds = 0.6f;  // game seconds for a full swing; 0 or less jumps at once

    /// Fires a named trigger: "Open" or "Close". Any other name is an error line and nothing
    /// changes.
    void SetTrigger(std::string triggerName);
    /// The current swing angle in degrees, from closedAngle towards openAngle.
    float angle() const { return angle_; }
    State state() const;
    /// The state as text: "Closed", "Opening", "Open" or "Closing".
    std::string stateName() const;

    void Awake() override;
    void Update() override;

private:
    void Apply();
    Quat restRotation_{1, 0, 0, 0};
    float angle_ = 0;
    bool opening_ = false;
    bool haveRest_ = false;
};

}  // namespace lockhaul
