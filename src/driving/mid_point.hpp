#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class SpriteRenderer;

/// A map point's rim marker: kept `Distance` from the player in the point's direction, so it sits
/// at the rim of the map view. Near the point the point's own icon shows instead of the marker's.
class MidPoint : public Component {
public:
    Ref<GameObject> Player;
    Ref<GameObject> MapPoint;
    /// World units: the marker's radius around the player and the switch-over distance.
    float Distance = 15.0f;
    Ref<SpriteRenderer> Image;
    Ref<SpriteRenderer> MapPointImage;

    void Start() override;
    void Update() override;
};

}  // namespace lockhaul
