/*
 * Swings one transform between two angles. A trigger picks the direction, and each Update moves
 * the angle towards that end and writes the pose. The state is not stored but worked out from the
 * direction flag and the angle. Every pose is built from a rest rotation captured once, so
 * rounding does not pile up over many swings.
 */
#include "platform/render/animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {

void Animator::Awake() {
    angle_ = closedAngle;
    if (Transform* t = arm.Get()) {
        restRotation_ = t->localRotation();
        haveRest_ = true;
    }
}

void Animator::SetTrigger(std::string triggerName) {
    if (triggerName == "Open") {
        opening_ = true;
    } else if (triggerName == "Close") {
        opening_ = false;
    } else {
        Log::Error("Animator on " + gameObject().Path() + " has no trigger '" + triggerName + "'");
        return;
    }
    // Without a swing time the pose is already in place when this call returns, not only after the
    // next Update.
    if (swingSeconds <= 0) {
        angle_ = opening_ ? openAngle : closedAngle;
        Apply();
    }
}

Animator::State Animator::state() const {
    const float target = opening_ ? openAngle : closedAngle;
    // An exact comparison works because Update clamps its last step to the target itself.
    if (angle_ == target) {
        return opening_ ? State::Open : State::Closed;
    }
    return opening_ ? State::Opening : State::Closing;
}

std::string Animator::stateName() const {
    switch (state()) {
        case State::Closed:
            return "Closed";
        case State::Opening:
            return "Opening";
        case State::Open:
            return "Open";
        case State::Closing:
            return "Closing";
    }
    return "Closed";
}

void Animator::Update() {
    const float target = opening_ ? openAngle : closedAngle;
    if (angle_ == target) {
        return;
    }
    if (swingSeconds <= 0) {
        angle_ = target;
    } else {
        // Speed is that of a full swing: 85 degrees in 0.6 s is about 141.7 a second, so a 0.02 s
        // frame moves 2.83 degrees. Turning back halfway therefore takes half the time.
        const float step = std::fabs(openAngle - closedAngle) / swingSeconds * Time::deltaTime();
        angle_ =
            angle_ < target ? std::min(target, angle_ + step) : std::max(target, angle_ - step);
    }
    Apply();
}

void Animator::Apply() {
    Transform* t = arm.Get();
    if (!t) {
        return;
    }
    // Covers an arm that was not there in Awake. It must come before the first write, or an
    // already swung pose would be taken as the rest.
    if (!haveRest_) {
        restRotation_ = t->localRotation();
        haveRest_ = true;
    }
    // Normalizing a zero vector would give NaN, so a zero axis falls back to z.
    const Vec3 unitAxis = glm::length(axis) > 0 ? glm::normalize(axis) : Vec3(0, 0, 1);
    // The closed pose is the arm's own rotation; the swing is measured from closedAngle.
    t->SetLocalRotation(restRotation_ *
                        glm::angleAxis(glm::radians(angle_ - closedAngle), unitAxis));
}

LOCKHAUL_COMPONENT(Animator, field("arm", &Animator::arm), field("axis", &Animator::axis),
                   field("closedAngle", &Animator::closedAngle),
                   field("openAngle", &Animator::openAngle),
                   field("swingSeconds", &Animator::swingSeconds),
                   operation("SetTrigger", &Animator::SetTrigger),
                   operation("angle", &Animator::angle),
                   operation("stateName", &Animator::stateName));

}  // namespace lockhaul
