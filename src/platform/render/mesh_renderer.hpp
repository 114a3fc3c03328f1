#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/render/material.hpp"

namespace lockhaul {

/// Draws a mesh at its object's placement: a model (`mesh`, assets/meshes/<name>.obj) or a
/// primitive by name (`primitive` "box", "plane", "cylinder", "wheel", "arrow", "sphere", "quad",
/// fitted to `size` metres, see MeshBuilder::Primitive). `material` gives the look, `color` tints
/// it. Switching the component off (SetEnabled(false)) stops the drawing; the object stays.
/// `layer` (0..31) is matched against each camera's culling mask. Headless it only holds state.
class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    std::string primitive;
    Vec3 size{1, 1, 1};
    std::shared_ptr<Material> material;
    Color color{1, 1, 1, 1};
    int layer = 0;
    bool castShadows = true;

    /// The mesh drawn: `mesh` when set, else the shared primitive for `primitive` and `size`.
    /// Null when neither gives one; a bad primitive is logged once per change.
    const Mesh* ResolveMesh();
    /// The material drawn (a plain white lit one when none is set).
    const Material& ResolveMaterial() const;
    /// Sets the material, as a level set-up swaps a vehicle's paint.
    void SetMaterial(std::shared_ptr<Material> value) { material = std::move(value); }

private:
    friend class StaticBatcher;
    // Where the batcher that last took this renderer keeps its record: a hint it checks.
    uint32_t batchSlot_ = 0;
    std::shared_ptr<Mesh> primitiveMesh_;
    std::string builtPrimitive_;
    Vec3 builtSize_{0, 0, 0};
};

}  // namespace lockhaul
