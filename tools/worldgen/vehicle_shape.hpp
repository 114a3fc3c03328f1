#pragma once

#include <string>

#include "platform/engine/math.hpp"
#include "platform/engine/mesh.hpp"

namespace lockhaul {

/// The shapes the vehicle models are made of beyond the engine's primitives, built as meshes
/// and written out as OBJ files that the vehicle templates name. Every mesh is centred on its
/// local origin (the arch on its wheel's axle) and wound like the engine's primitives:
/// cross(b - a, c - a) points out of the solid.
class VehicleShape {
public:
    /// A solid narrowing from a rectangular foot to a smaller (or wider) top: a car's glasshouse
    /// over its body, a walker's torso. Metres; the top's middle sits `topShift` ahead (+Z) of
    /// the foot's.
    struct Taper {
        Vec3 base;  // the foot's width (x) and length (z), and the height (y)
        float topWidth = 0;
        float topLength = 0;
        float topShift = 0;
    };

    /// A box of `size` metres whose twelve edges are cut at 45 degrees, `bevel` metres back from
    /// each face (at most 40 % of the smallest side); flat faces, 44 triangles.
    static Mesh BevelBox(Vec3 size, float bevel);
    /// A mudguard over a wheel turning about X: half a ring over the axle from the front
    /// (+Z) to the back, `innerRadius` to `innerRadius + thickness` metres out and `width`
    /// metres across, in `segments` flat steps; its underside faces the tyre.
    static Mesh Arch(float innerRadius, float thickness, float width, int segments);
    /// A ring about Z (a steering wheel's rim): `radius` to the middle of the rim, a square
    /// rim section `thickness` metres on a side, in `segments` steps.
    static Mesh Ring(float radius, float thickness, int segments);
    /// A steering wheel facing along Z: a Ring of `radius` and `rim`, a hub, a bar across and a
    /// spoke down from the hub, so that how far it has turned shows over a whole turn and more.
    static Mesh SteeringWheel(float radius, float rim, int segments);
    /// A tyre turning about X: `radius` and `width` metres, its tread's shoulders cut at 45
    /// degrees, its sidewalls running in to half the radius (the hub covers the rest), in
    /// `segments` steps round, shaded smooth round the axle.
    static Mesh Tyre(float radius, float width, int segments);
    /// An upright cylinder (axis Y) of `radius` and `height` metres with flat caps, in
    /// `segments` steps: the engine's cylinder with fewer sides, for small round parts.
    static Mesh Tube(float radius, float height, int segments);
    /// A one-sided rectangle of glass `width` by `height` metres in the plane across `axis`
    /// (0 = X, 1 = Y, 2 = Z), seen only from the side `facing` (+1 or -1) points to, so a
    /// camera inside the cab looks out through it.
    static Mesh Pane(float width, float height, int axis, int facing);

    /// The taper centred on its local origin, its foot at -y/2 and its top at +y/2: six flat
    /// faces, 12 triangles.
    static Mesh Tapered(const Taper& taper);
    /// The windows of a tapered glasshouse: one pane on the face in front and one behind, two on
    /// each side either side of a pillar, each `frame` metres in from its face's edges (at most a
    /// third of the face) and standing a few millimetres proud of it, seen from outside only.
    static Mesh Windows(const Taper& taper, float frame);
    /// Adds `part` to `mesh`, turned by Euler `degrees` (Z, then X, then Y, as scene files turn
    /// objects) and then moved by `offset` metres: many parts of one colour become one mesh.
    static void Append(Mesh& mesh, const Mesh& part, Vec3 offset, Vec3 degrees = Vec3(0));

    /// The mesh as OBJ text (v, vn and f lines, four decimals): the same mesh always gives the
    /// same bytes.
    static std::string ObjText(const Mesh& mesh);
};

}  // namespace lockhaul
