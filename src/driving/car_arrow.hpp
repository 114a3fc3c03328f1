#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;

/// The guidance arrow: points at the active object tagged "CarArrowTarget", and when that one is
/// hidden takes the next such object by itself, so a chain of checkpoints leads it along.
class CarArrow : public Component {
public:
    Ref<GameObject> target;

    void Start() override;
    void Update() override;
};

}  // namespace lockhaul
