#pragma once

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class AudioSource;
class GameObject;
class Transform;

/// A camera sequence through a list of stations: the first ones are flown to smoothly; from the
/// first station marked as not animated on, the camera holds each remaining station for 7 s and
/// cuts to the next behind the black-out; after the last it stops its music and shows the
/// conversation.
class CamMovement : public Component {
public:
    Ref<GameObject> BlackOut;
    std::vector<Ref<Transform>> CamPosition;
    std::vector<bool> animatedCam;
    int index = 0;
    Ref<GameObject> ConversationObj;
    Ref<AudioSource> Music;

    void Update() override;

    /// Schedules the next cut (InvokeSlowMo) 7 s of game time from now.
    void SlowMo();
    /// One cut of the held-shot phase, or the end after the last station.
    void InvokeSlowMo();

    /// Whether the held-shot phase has begun.
    bool slowMoAnimation() const { return SlowMoAnimation_; }

private:
    friend struct CamMovementFields;
    Transform* Station(int at) const;

    bool SlowMoAnimation_ = false;
};

}  // namespace lockhaul
