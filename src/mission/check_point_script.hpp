#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class GameplaySceneHandler;

/// One checkpoint of a chain: the vehicle's body passing it hides it and shows the next one; the
/// last one hides the guidance arrow shortly after.
class CheckPointScript : public Component {
public:
    Ref<GameObject> nextChk;  // optional: the next checkpoint, hidden until this one is passed
    Ref<GameplaySceneHandler> gameplayscenehandler;

    static constexpr float kJobDoneDelaySeconds = 0.8f;
    static constexpr const char* kVehicleBodyTag = "VehicleBody";
    static constexpr const char* kArrowName = "CarArrow";

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    void JobDone();
    void RemoveUI();
};

}  // namespace lockhaul
