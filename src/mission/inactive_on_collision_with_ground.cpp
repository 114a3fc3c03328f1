/*
 * Turns a cargo piece's contact with the ground into a reported loss. The contact detaches the
 * piece at once and schedules InactivetheObject, which hides the piece and tells the counter that
 * Start looked up.
 */
#include "mission/inactive_on_collision_with_ground.hpp"

#include "mission/level_fail_on_empty_trailer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/collision.hpp"

namespace lockhaul {

void InactiveOnCollisionWithGround::Start() {
    Levelfailonemptytrailer = FindObjectOfType<LevelFailOnEmptyTrailer>();
}

void InactiveOnCollisionWithGround::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(kGroundTag)) {
        return;
    }
    // Off the carrier: the piece keeps its place in the world and no longer rides along.
    transform().Detach();
    // The delayed call is made by name, so this string has to match the operation registered at
    // the end.
    Invoke("InactivetheObject", kRemoveDelaySeconds);
}

void InactiveOnCollisionWithGround::InactivetheObject() {
    gameObject().SetActive(false);
    // The piece is already hidden at this point. Without a counter the loss is only logged and
    // cannot lead to a failure.
    if (LevelFailOnEmptyTrailer* counter = Levelfailonemptytrailer.Get()) {
        counter->ReduceTotalActiveObjects();
    } else {
        Log::Error("A cargo piece is lost but it found no LevelFailOnEmptyTrailer");
    }
}

LOCKHAUL_COMPONENT(InactiveOnCollisionWithGround,
                   field("Levelfailonemptytrailer",
                         &InactiveOnCollisionWithGround::Levelfailonemptytrailer),
                   operation("InactivetheObject",
                             &InactiveOnCollisionWithGround::InactivetheObject));

}  // namespace lockhaul
