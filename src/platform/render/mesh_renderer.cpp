/*
 * Works out what a renderer draws from its fields each time it is asked, so a changed field takes
 * effect at the next call. It also registers those fields by name as a component.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/mesh_builder.hpp"

namespace lockhaul {

const Mesh* MeshRenderer::ResolveMesh() {
    if (mesh) {
        return mesh.get();
    }
    if (primitive.empty()) {
        return nullptr;
    }
    if (primitive != builtPrimitive_ || size != builtSize_) {
        // Recorded before the outcome is known, so a failed request is not repeated while both
        // fields still equal this record.
        builtPrimitive_ = primitive;
        builtSize_ = size;
        std::string error;
        primitiveMesh_ = MeshBuilder::SharedPrimitive(primitive, size, error);
        if (!primitiveMesh_) {
            Log::Error("MeshRenderer on '" + gameObject().Path() + "': " + error);
        }
    }
    return primitiveMesh_.get();
}

const Material& MeshRenderer::ResolveMaterial() const {
    // Static, so the returned reference outlives the call.
    static const Material plain;
    return material ? *material : plain;
}

LOCKHAUL_COMPONENT(MeshRenderer, field("mesh", &MeshRenderer::mesh),
                   field("primitive", &MeshRenderer::primitive), field("size", &MeshRenderer::size),
                   field("material", &MeshRenderer::material), field("color", &MeshRenderer::color),
                   field("layer", &MeshRenderer::layer),
                   field("castShadows", &MeshRenderer::castShadows));

}  // namespace lockhaul
