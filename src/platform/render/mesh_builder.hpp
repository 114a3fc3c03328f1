#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/mesh.hpp"

namespace lockhaul {

/// Builds the primitive meshes that scenes name instead of a model file. Every mesh is centred on
/// its local origin, with outward unit normals, and triangles wound so that cross(b - a, c - a)
/// points along the outward normal (the winding the renderer treats as the front face). Negative
/// dimensions count as their size; segment counts are clamped to 3..256.
class MeshBuilder {
public:
    /// A box of `size` metres (x by y by z) with flat faces and 0..1 texture coordinates per face.
    static std::shared_ptr<Mesh> Box(Vec3 size);
    /// An upright cylinder (axis Y) of `radius` and `height` metres with flat caps.
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);
    /// A flat rectangle in the XZ plane facing +Y, `size` metres (x by z), split into
    /// `subdivisions` squares each way (for fog and lighting on large grounds).
    static std::shared_ptr<Mesh> Plane(Vec2 size, int subdivisions = 1);
    /// A wheel turning about the X axis: a tyre of `radius` and `width` metres with rounded
    /// shoulders and recessed hubs.
    static std::shared_ptr<Mesh> Wheel(float radius, float width, int segments = 24);
    /// A flat arrow pointing along +Z: `length` and `width` metres in the XZ plane, `thickness`
    /// metres tall; the head takes the front 40 % of the length.
    static std::shared_ptr<Mesh> Arrow(float length, float width, float thickness);
    /// A sphere of `radius` metres.
    static std::shared_ptr<Mesh> Sphere(float radius, int segments = 24);
    /// A square in the XY plane facing -Z (towards a camera looking along +Z), `size` metres, for
    /// sprites.
    static std::shared_ptr<Mesh> Quad(Vec2 size);

    /// The names Primitive accepts.
    static const std::vector<std::string>& PrimitiveNames();
    /// A primitive by name, fitted to a bounding `size` (metres): "box" (x, y, z), "plane"
    /// (x by z), "cylinder" (diameter x, height y), "wheel" (width x, diameter y), "arrow" (width
    /// x, thickness y, length z), "sphere" (diameter x), "quad" (x by y). Null with `error` set
    /// for an unknown name or a size that is not finite and positive where it is used.
    static std::shared_ptr<Mesh> Primitive(std::string_view name, Vec3 size, std::string& error);
    /// As Primitive, but one shared copy per name and size for the whole run, so a hundred kerb
    /// stones share one mesh (and one GPU copy).
    static std::shared_ptr<Mesh> SharedPrimitive(std::string_view name, Vec3 size,
                                                 std::string& error);
};

}  // namespace lockhaul
