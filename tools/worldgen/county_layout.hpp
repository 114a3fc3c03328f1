#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"
#include "worldgen/county_dice.hpp"
#include "worldgen/county_geometry.hpp"
#include "worldgen/county_piece.hpp"
#include "worldgen/road_graph.hpp"

namespace lockhaul::county {

/// A kind of road from the description's "roadKinds": its width and pavement width each side
/// (metres; no pavement at 0), asphalt colour, and the spacing of lamps and trees along it
/// (metres; none at 0).
struct RoadKind {
    float width = 8;
    float pavement = 0;
    std::string color = "#3b3c3f";
    float lamps = 0;
    float trees = 0;
};

/// What leaves a town junction along each axis: nothing, a road or a driveway.
enum class Exit { None, Road, Drive };

/// A place of the description (a yard, a prison, the docks...): reached from its access node
/// through its gate to its parking bay, laid out along its heading.
struct Place {
    nlohmann::json def;
    std::string name;
    int access = -1, gate = -1, bay = -1;
    float heading = 0;  // degrees
    Vec3 forward, right, gatePos;
};

/// The county's objects, gathered by the group of the template they go in.
struct CountyGroups {
    std::vector<nlohmann::json> terrain, roads, markings, pavements, blocks, places, docks,
        furniture, routes;
};

/// The description read into the road graph, the road kinds, the places and what leaves each
/// town junction, shared by the features that build the county; with the groups they fill, the
/// ground they have taken, and one dice for all of them (drawn from in a fixed order of features,
/// so the same description always gives the same county).
class CountyLayout {
public:
    /// Reads the roads, places and junctions of `description` into `graph`. Throws
    /// std::runtime_error (or nlohmann's exceptions) naming the bad entry.
    CountyLayout(const nlohmann::json& description, RoadGraph& graph);

    [[noreturn]] static void Fail(const std::string& text);

    const nlohmann::json& description() const { return d_; }
    RoadGraph& graph() { return graph_; }
    const RoadGraph::Node& node(int i) const { return graph_.nodes()[i]; }
    /// The index of a named node; fails naming `where` when there is none.
    int NodeIndex(const std::string& name, const std::string& where) const;
    /// A road kind by name; fails for an unknown one.
    const RoadKind& Kind(const std::string& name) const;
    /// The level direction from one node to another.
    Vec3 Dir(int from, int to) const;
    /// How many roads (not driveways) meet at a node.
    int RoadDegree(int n) const;
    bool IsTownNode(int n) const { return townNode_[n]; }
    /// What leaves a town junction along each of the four axes (see Axis).
    const std::array<Exit, 4>& Exits(int n) const { return exits_[n]; }
    const std::vector<Place>& places() const { return places_; }
    /// The nodes where a barrier crosses the road.
    const std::vector<int>& barriers() const { return barriers_; }
    /// The radius of the kerbs round a town junction's corners, metres.
    float cornerRadius() const { return cornerRadius_; }
    /// How far a zebra crossing is from the junction it leads to, metres.
    float crossing() const { return crossing_; }

    /// The axis (0 +x, 1 +z, 2 -x, 3 -z) a direction runs along, or -1 for none.
    static int AxisOf(const Vec3& d);
    /// The unit vector along an axis, counted round modulo 4.
    static Vec3 Axis(int i);

    /// The piece dressed in the county's texture for a kind of surface ("road", "grass", ...,
    /// from the description's "textures"); as it was when the county names none for it.
    Piece Skin(Piece p, const std::string& surface) const;
    /// The colour of the hills' grass.
    std::string PlateauColor() const;

    /// Marks ground as built on, so no roadside tree stands there.
    void Take(const Rect& r) { taken_.push_back(r); }
    /// Whether a point is clear of the ground taken and `clearance` metres from every road.
    bool Free(const Vec2& p, float clearance) const;

    CountyGroups& groups() { return groups_; }
    Dice& dice() { return dice_; }

private:
    void ReadKinds();
    void ReadGraph();
    void AddPlaces();
    void ReadExits();

    const nlohmann::json& d_;
    RoadGraph& graph_;
    Dice dice_;
    std::map<std::string, RoadKind> kinds_;
    std::vector<Place> places_;
    std::vector<int> barriers_;
    std::vector<std::array<Exit, 4>> exits_;
    std::vector<bool> townNode_;
    float cornerRadius_ = 0;
    float crossing_ = 0;
    std::vector<Rect> taken_;
    CountyGroups groups_;
};

}  // namespace lockhaul::county
