#include "replay/ghost_vehicle.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "replay/replay_session.hpp"
#include "replay/run_recording.hpp"

namespace lockhaul {
namespace {

Color Times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void CopyRenderer(const MeshRenderer& from, GameObject& to, const Color& tint) {
    auto* copy = to.AddComponent<MeshRenderer>();
    copy->mesh = from.mesh;
    copy->primitive = from.primitive;
    copy->size = from.size;
    copy->material = from.material;
    copy->color = Times(from.color, tint);
    copy->layer = from.layer;
    // A see-through body casting a solid shadow would give it away as a solid one.
    copy->castShadows = false;
}

// Copies what is drawn below `from` to below `to`, each part at its own local placement, so the
// wheels, the cab and the body keep their shape; parts with nothing drawn on or below them (the
// map camera) are left out.
void CopyLook(Engine& engine, Transform& from, Transform& to, const Color& tint) {
    for (Transform* child : from.children()) {
        GameObject& part = child->gameObject();
        if (!part.GetComponentInChildren<MeshRenderer>()) {
            continue;
        }
        GameObject* copy = engine.CreateObject(part.name(), &to);
        copy->transform().SetLocalPosition(child->localPosition());
        copy->transform().SetLocalRotation(child->localRotation());
        copy->transform().SetLocalScale(child->localScale());
        const auto* renderer = part.GetComponent<MeshRenderer>();
        if (renderer && renderer->enabled()) {
            CopyRenderer(*renderer, *copy, tint);
        }
        CopyLook(engine, *child, copy->transform(), tint);
    }
}

}  // namespace

const std::string GhostVehicle::kSettingKey = "Ghost";

void GhostVehicle::Awake() {
    Instance = this;
    settingOn_ = SettingOn();
}

bool GhostVehicle::SettingOn() {
    return Prefs::GetInt(kSettingKey, 1) == 1;
}

void GhostVehicle::StoreSetting(bool on) {
    Prefs::SetInt(kSettingKey, on ? 1 : 0);
    if (GhostVehicle* ghost = Instance.Get()) {
        ghost->settingOn_ = on;
        if (!on) {
            ghost->Show(false);
        }
    }
}

bool GhostVehicle::Build(const std::string& vehicleName) {
    Engine& engine = Engine::Current();
    GameObject* vehicle = engine.FindByPath(vehicleName);
    if (!vehicle || !vehicle->activeInHierarchy()) {
        Log::Error("GhostVehicle: the best run's vehicle " + vehicleName +
                   " is not in the scene; no ghost");
        return false;
    }
    // Built hidden, so no part is drawn before it stands where the run was.
    GameObject* model = engine.CreateObject("Look", &transform());
    model->SetActive(false);
    if (const auto* renderer = vehicle->GetComponent<MeshRenderer>()) {
        CopyRenderer(*renderer, *model, tint);
    }
    CopyLook(engine, vehicle->transform(), model->transform(), tint);
    model_ = model;
    return true;
}

void GhostVehicle::Show(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (GameObject* model = model_.Get()) {
        model->SetActive(shown);
    }
}

void GhostVehicle::LateUpdate() {
    // Asked each frame rather than kept: the session owns the run and lets it go with the scene.
    const RunRecording* best =
        ReplaySession::IsReplay() ? nullptr : ReplaySession::BestOfThisLevel();
    const double seconds = ReplaySession::MissionSeconds();
    if (!settingOn_ || !best || seconds > best->missionSeconds()) {
        Show(false);
        return;
    }
    // Built on the first frame it shows, after the level set-up painted the vehicle.
    if (!buildTried_) {
        buildTried_ = true;
        Build(best->vehicle);
    }
    if (!model_) {
        return;
    }
    const TruckPose pose = best->PoseAt(seconds);
    transform().SetPosition(pose.position);
    transform().SetRotation(pose.rotation);
    Show(true);
}

LOCKHAUL_COMPONENT(GhostVehicle, field("tint", &GhostVehicle::tint),
                   instance(&GhostVehicle::Instance));

}  // namespace lockhaul
