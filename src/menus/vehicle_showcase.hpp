#pragma once

#include <memory>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Prefab;

/// Shows a vehicle template as a model only, standing on this object (the yard's turntable, a
/// shop stand): a copy of the template that keeps only its renderers (no body, colliders,
/// driving parts or map camera), so it never falls, drives or draws a map, with its renderers
/// on `layer` so that only the cameras meant for it draw it.
class VehicleShowcase : public Component {
public:
    /// The vehicle template shown.
    std::shared_ptr<Prefab> vehicle;
    /// Render layer (0..31) of every renderer of the model.
    int layer = 0;
    /// Degrees per second each wheel turns about its axle (a truck rolling in a shot); 0 keeps
    /// them still.
    float wheelSpin = 0;

    void Awake() override;

    /// The model built from the template, or null (no template set).
    GameObject* model() const { return model_.Get(); }

private:
    Ref<GameObject> model_;
};

}  // namespace lockhaul
