/*
 * Passes contact with the gate's trigger volume on to the leaf animators as "Open" or "Close". The
 * touching body is not examined, so its tag makes no difference. Either leaf may be unset, since
 * Fire skips an empty reference.
 */
#include "mission/barrier_controller.hpp"

#include "platform/engine/registry.hpp"
#include "platform/render/animator.hpp"

namespace lockhaul {

void BarrierController::Fire(const char* trigger) {
    for (Animator* animator : {Barrier.Get(), SecondLeaf.Get()}) {
        if (animator) {
            animator->SetTrigger(trigger);
        }
    }
}

void BarrierController::OnTriggerEnter(Collider& /*other*/) {
    Fire("Open");
}

void BarrierController::OnTriggerStay(Collider& /*other*/) {
    Fire("Open");
}

void BarrierController::OnTriggerExit(Collider& /*other*/) {
    Fire("Close");
}

LOCKHAUL_COMPONENT(BarrierController, field("Barrier", &BarrierController::Barrier),
                   field("SecondLeaf", &BarrierController::SecondLeaf));

}  // namespace lockhaul
