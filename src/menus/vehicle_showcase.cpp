#include "menus/vehicle_showcase.hpp"

#include <string>

#include "driving/tyre_spin.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {
namespace {

// Everything of the copy but its look goes: the driving parts first (they lean on the body),
// then the body, colliders and the template's own map camera.
void KeepOnlyTheLook(GameObject& root) {
    for (Vehicle* driving : root.GetComponentsInChildren<Vehicle>(true)) {
        Engine::Current().DestroyImmediate(driving);
    }
    for (Component* part : root.GetComponentsInChildren<Component>(true)) {
        if (!dynamic_cast<MeshRenderer*>(part)) {
            Engine::Current().DestroyImmediate(part);
        }
    }
}

}  // namespace

void VehicleShowcase::Awake() {
    if (!vehicle) {
        Log::Error("VehicleShowcase: no vehicle template on " + gameObject().Path());
        return;
    }
    // Built under a hidden holder, so the physics and driving parts are gone before anything of
    // the copy wakes up.
    Engine& engine = Engine::Current();
    GameObject* holder = engine.CreateObject("Showcase", &transform());
    holder->SetActive(false);
    GameObject* copy = engine.Instantiate(*vehicle, &holder->transform());
    if (!copy) {
        engine.DestroyImmediate(holder);
        return;
    }
    KeepOnlyTheLook(*copy);
    for (MeshRenderer* renderer : copy->GetComponentsInChildren<MeshRenderer>(true)) {
        renderer->layer = layer;
    }
    if (wheelSpin != 0) {
        if (Transform* wheels = copy->transform().Find("Wheels")) {
            for (Transform* wheel : wheels->children()) {
                auto* spin = wheel->gameObject().AddComponent<TyreSpin>();
                spin->speed = wheelSpin;
                spin->x = 1;  // the wheels' axles run along their own x
            }
        }
    }
    holder->SetActive(true);
    model_ = copy;
}

LOCKHAUL_COMPONENT(VehicleShowcase, field("vehicle", &VehicleShowcase::vehicle),
                   field("layer", &VehicleShowcase::layer),
                   field("wheelSpin", &VehicleShowcase::wheelSpin));

}  // namespace lockhaul
