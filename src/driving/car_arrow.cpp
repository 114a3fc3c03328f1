#include "driving/car_arrow.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {
namespace {

constexpr const char* kTargetTag = "CarArrowTarget";

}  // namespace

void CarArrow::Start() {
    target = Engine::Current().FindWithTag(kTargetTag);
}

void CarArrow::Update() {
    GameObject* current = target.Get();
    if (current && current->activeInHierarchy()) {
        transform().LookAt(current->transform().position(), Vec3(0, 1, 0));
        return;
    }
    // The search runs only in frames without a target; the arrow turns from the next frame on.
    target = Engine::Current().FindWithTag(kTargetTag);
}

LOCKHAUL_COMPONENT(CarArrow, field("target", &CarArrow::target));

}  // namespace lockhaul
