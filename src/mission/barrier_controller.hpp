#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Animator;

/// A barrier gate: whatever is in its trigger volume keeps it open; anything leaving closes it
/// (a body still inside opens it again on the next physics step). A gate of two leaves swings
/// `SecondLeaf` with `Barrier`.
class BarrierController : public Component {
public:
    Ref<Animator> Barrier;
    Ref<Animator> SecondLeaf;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Fire(const char* trigger);
};

}  // namespace lockhaul
