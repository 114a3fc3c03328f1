#pragma once

#include <memory>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Prefab;

/// A point of interest on the map view. At scene start it creates its rim marker (a MidPoint)
/// from the template, hides and shows it with itself, and keeps it following the current player.
class MapPoint : public Component {
public:
    std::shared_ptr<Prefab> MapPointMidPoint;
    Ref<GameObject> MapPointMidPointInstance;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace lockhaul
