#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/event.hpp"

namespace lockhaul {

/// A one-shot contact handler: the first body with `comparingTag` to enter its trigger volume (or
/// to collide with it) fires the configured operations of that side, once. Each side is disarmed
/// before its operations run; nothing arms it again.
class CollisionAndTriggerHandler : public Component {
public:
    std::string comparingTag = "PlayerCar";
    bool isCollisionToBeCalled = false;
    bool isDestroyAfterCollision = false;
    Event collisionCallBack;
    bool isTriggerToBeCalled = false;
    bool isDestroyAfterTrigger = false;
    Event triggerCallBack;

    static constexpr const char* kTriggerLine = "Trigger Called";
    static constexpr const char* kCollisionLine = "Collision called";

    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void Fire(const GameObject* other, bool& armed, const char* line, const Event& callBack,
              bool destroyAfter);
};

}  // namespace lockhaul
