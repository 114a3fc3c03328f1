/*
 * Creates one marker from the template in Start and ties its visibility to this component:
 * enabling or disabling the point switches the marker with it. Update passes the object tagged
 * Player to the marker's MidPoint every frame. While there is no marker, these methods have
 * nothing to switch or update.
 */
#include "driving/map_point.hpp"

#include "driving/mid_point.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void MapPoint::Start() {
    if (!MapPointMidPoint) {
        return;
    }
    MapPointMidPointInstance = Instantiate(*MapPointMidPoint);
    if (GameObject* marker = MapPointMidPointInstance.Get()) {
        if (MidPoint* midPoint = marker->GetComponent<MidPoint>()) {
            // The point is handed over once, here, while Player is looked up again in each Update.
            midPoint->MapPoint = &gameObject();
            midPoint->Player = Engine::Current().FindWithTag("Player");
        }
    }
    Log::Info("Initialized all mappoint");
}

void MapPoint::OnEnable() {
    if (GameObject* marker = MapPointMidPointInstance.Get()) {
        marker->SetActive(true);
    }
}

void MapPoint::OnDisable() {
    if (GameObject* marker = MapPointMidPointInstance.Get()) {
        marker->SetActive(false);
    }
    Log::Info("script was removed");
}

void MapPoint::Update() {
    GameObject* marker = MapPointMidPointInstance.Get();
    if (!marker) {
        return;
    }
    // Follows a vehicle that was replaced during the mission.
    if (MidPoint* midPoint = marker->GetComponent<MidPoint>()) {
        midPoint->Player = Engine::Current().FindWithTag("Player");
    }
}

LOCKHAUL_COMPONENT(MapPoint, field("MapPointMidPoint", &MapPoint::MapPointMidPoint),
                   field("MapPointMidPointInstance", &MapPoint::MapPointMidPointInstance));

}  // namespace lockhaul
