/*
 * Moves the camera through CamPosition in two phases that share index. Update blends it towards
 * one station after another while animatedCam allows; the first false flag sets SlowMoAnimation_
 * and hands over to timed cuts. From then on Update returns at once, and InvokeSlowMo and SlowMo
 * keep the cuts going until the last station, where the music stops and the conversation is shown.
 */
#include "driving/cam_movement.hpp"

#include <algorithm>

#include "platform/audio/audio_source.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {
namespace {

// The blend covers a share of the remaining gap, so it never quite gets there; closer than this
// counts as arrived.
constexpr float kArrivalDistance = 0.17f;
constexpr float kHoldSeconds = 7.0f;

// Normalised linear blend of two rotations, the short way round.
Quat Nlerp(const Quat& from, Quat to, float t) {
    if (glm::dot(from, to) < 0) {
        // A quaternion and its negative are the same rotation; a negative dot product means the
        // blend would go the long way round.
        to = -to;
    }
    return glm::normalize(from * (1 - t) + to * t);
}

}  // namespace

Transform* CamMovement::Station(int at) const {
    if (at < 0 || at >= static_cast<int>(CamPosition.size())) {
        return nullptr;
    }
    return CamPosition[static_cast<size_t>(at)].Get();
}

void CamMovement::Update() {
    if (SlowMoAnimation_) {
        return;
    }
    // A station list the flags do not cover is scene damage: the camera just stays.
    if (index < 0 || index >= static_cast<int>(animatedCam.size())) {
        return;
    }
    if (!animatedCam[static_cast<size_t>(index)]) {
        Log::Info("If animated cam false");
        // Set before the first cut is scheduled, so later frames return early and Update starts
        // only one chain of cuts.
        SlowMoAnimation_ = true;
        SlowMo();
        return;
    }
    Log::Info("If animated cam true");
    Transform* station = Station(index);
    if (!station) {
        return;
    }
    Transform& self = transform();
    if (glm::distance(self.position(), station->position()) > kArrivalDistance) {
        // The rate is half the remaining gap per second: from 10 units away, arrival takes about 8
        // s. The cap keeps a frame longer than 2 s from overshooting.
        const float t = std::min(Time::deltaTime() * 0.5f, 1.0f);
        self.SetPosition(self.position() + (station->position() - self.position()) * t);
        self.SetRotation(Nlerp(self.rotation(), station->rotation(), t));
    } else if (index < static_cast<int>(CamPosition.size()) - 1) {
        ++index;
    }
}

void CamMovement::SlowMo() {
    Invoke("InvokeSlowMo", kHoldSeconds);
}

void CamMovement::InvokeSlowMo() {
    Log::Info("Invoke Slow Mo");
    if (index < static_cast<int>(CamPosition.size()) - 1) {
        if (GameObject* blackOut = BlackOut.Get()) {
            blackOut->SetActive(true);
        }
        // With 4 stations and index 2 at the first call, this cuts to station 3, and the call 7 s
        // later takes the ending below.
        ++index;
        if (Transform* station = Station(index)) {
            transform().SetPosition(station->position());
            transform().SetRotation(station->rotation());
        }
        SlowMo();
        return;
    }
    if (AudioSource* music = Music.Get()) {
        music->Stop();
    }
    if (GameObject* conversation = ConversationObj.Get()) {
        conversation->SetActive(true);
    }
}

struct CamMovementFields {
    static constexpr auto SlowMoAnimation = &CamMovement::SlowMoAnimation_;
};

LOCKHAUL_COMPONENT(CamMovement, field("BlackOut", &CamMovement::BlackOut),
                   field("CamPosition", &CamMovement::CamPosition),
                   field("animatedCam", &CamMovement::animatedCam),
                   field("index", &CamMovement::index),
                   field("SlowMoAnimation", CamMovementFields::SlowMoAnimation),
                   field("ConversationObj", &CamMovement::ConversationObj),
                   field("Music", &CamMovement::Music), operation("SlowMo", &CamMovement::SlowMo),
                   operation("InvokeSlowMo", &CamMovement::InvokeSlowMo));

}  // namespace lockhaul
