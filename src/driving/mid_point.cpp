#include "driving/mid_point.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace lockhaul {

void MidPoint::Start() {
    Player = Engine::Current().FindWithTag("Player");
    Image = gameObject().GetComponent<SpriteRenderer>();
    MapPointImage = MapPoint ? MapPoint->GetComponent<SpriteRenderer>() : nullptr;
    // At the rim the marker wears its point's icon, so it says what lies that way.
    SpriteRenderer* own = Image.Get();
    const SpriteRenderer* point = MapPointImage.Get();
    if (own && point && point->sprite) {
        own->sprite = point->sprite;
        own->color = point->color;
    }
}

void MidPoint::Update() {
    GameObject* player = Player.Get();
    GameObject* point = MapPoint.Get();
    if (!player || !point) {
        return;
    }
    const Vec3 from = player->transform().position();
    const Vec3 offset = point->transform().position() - from;
    const float distance = glm::length(offset);
    // On the straight line towards the point, height included; on the player when they meet.
    transform().SetPosition(distance > 0 ? from + offset * (Distance / distance) : from);
    const bool near = distance < Distance;
    if (SpriteRenderer* own = Image.Get()) {
        own->SetEnabled(!near);
    }
    if (SpriteRenderer* pointIcon = MapPointImage.Get()) {
        pointIcon->SetEnabled(near);
    }
}

LOCKHAUL_COMPONENT(MidPoint, field("Player", &MidPoint::Player),
                   field("MapPoint", &MidPoint::MapPoint), field("Distance", &MidPoint::Distance),
                   field("Image", &MidPoint::Image),
                   field("MapPointImage", &MidPoint::MapPointImage));

}  // namespace lockhaul
