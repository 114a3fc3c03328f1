#include "driving/guidance_chevron_mount.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {

void GuidanceChevronMount::LateUpdate() {
    GameObject* player = Engine::Current().FindWithTag("Player");
    if (!player) {
        return;
    }
    const Transform& vehicle = player->transform();
    // The heading on the ground: a truck nosing up a slope keeps the arrow at the same height.
    Vec3 heading = vehicle.forward();
    heading.y = 0;
    const float length = glm::length(heading);
    heading = length > 1e-4f ? heading / length : Vec3(0, 0, 1);
    transform().SetPosition(vehicle.position() + heading * ahead + Vec3(0, height, 0));
}

LOCKHAUL_COMPONENT(GuidanceChevronMount, field("ahead", &GuidanceChevronMount::ahead),
                   field("height", &GuidanceChevronMount::height));

}  // namespace lockhaul
