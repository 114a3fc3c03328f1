/*
 * Runs the parking goal from trigger contact to completion. Entering and leaving bodies set or
 * clear TimeStarted and TimeValue, and Update advances the fill while the flag is set. A full ring
 * ends the fill and schedules LevelCompleted, which passes the win to GameplaySceneHandler.
 */
#include "mission/parking_handler.hpp"

#include <algorithm>

#include "core/service_call.hpp"
#include "mission/game_manager.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/image.hpp"

namespace lockhaul {
namespace {

// Looked up afresh on each call, and null when there is no manager or image. Callers then skip the
// display while the fill itself keeps counting.
GameObject* Indicator() {
    GameManager* manager = GameManager::Instance.Get();
    return manager ? manager->parkingImage.Get() : nullptr;
}

}  // namespace

void ParkingHandler::ShowIndicator(bool shown) {
    if (GameObject* indicator = Indicator()) {
        indicator->SetActive(shown);
    }
}

void ParkingHandler::OnTriggerEnter(Collider& /*other*/) {
    // Whatever enters (a trailer behind the truck, another car) restarts the fill from empty.
    ShowIndicator(true);
    TimeStarted = true;
    TimeValue = 0;
}

void ParkingHandler::OnTriggerExit(Collider& /*other*/) {
    ShowIndicator(false);
    TimeStarted = false;
    TimeValue = 0;
}

void ParkingHandler::Update() {
    ParkingCheck();
}

void ParkingHandler::ParkingCheck() {
    if (!TimeStarted) {
        return;
    }
    // This is game time, so the fill stands still while the pause menu holds the time scale at 0.
    TimeValue += Time::deltaTime();
    // After 2.5 seconds the fraction is 0.5, and with maxValue 1 so is the value. The clamp stops
    // the value at maxValue, which is what the check below waits for.
    value = maxValue * std::clamp(TimeValue * kFillPerSecond, 0.0f, 1.0f);
    GameObject* indicator = Indicator();
    if (Image* image = indicator ? indicator->GetComponent<Image>() : nullptr) {
        image->SetFillAmount(value);
    }
    if (value < maxValue) {
        return;
    }
    ShowIndicator(false);
    // With the flag cleared the next Update returns at the top, so one full ring schedules one
    // completion.
    TimeStarted = false;
    TimeValue = 0;
    // The trigger volume stays; only the marker goes.
    if (MeshRenderer* marker = gameObject().GetComponent<MeshRenderer>()) {
        marker->SetEnabled(false);
    }
    Invoke("LevelCompleted", kCompletionDelaySeconds);
}

void ParkingHandler::LevelCompleted() {
    ServiceCall::Run(*this, GameplaySceneHandler::Instance, "GameCompleted",
                     [](GameplaySceneHandler& handler) { handler.GameCompleted(); });
}

LOCKHAUL_COMPONENT(ParkingHandler, field("value", &ParkingHandler::value),
                   field("TimeStarted", &ParkingHandler::TimeStarted),
                   field("TimeValue", &ParkingHandler::TimeValue),
                   field("maxValue", &ParkingHandler::maxValue),
                   operation("ParkingCheck", &ParkingHandler::ParkingCheck),
                   operation("LevelCompleted", &ParkingHandler::LevelCompleted));

}  // namespace lockhaul
