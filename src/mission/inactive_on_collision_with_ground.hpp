#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class LevelFailOnEmptyTrailer;

/// A cargo piece: touching the ground drops it off its carrier and, two seconds later, hides it
/// and counts it as lost. Every ground contact schedules its own removal, so two touches within
/// the two seconds count twice.
class InactiveOnCollisionWithGround : public Component {
public:
    Ref<LevelFailOnEmptyTrailer> Levelfailonemptytrailer;

    static constexpr float kRemoveDelaySeconds = 2;
    static constexpr const char* kGroundTag = "Ground";

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

    void InactivetheObject();
};

}  // namespace lockhaul
