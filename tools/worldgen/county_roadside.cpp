/*
 * Places guard booths at the barriers, direction signs read from the county description, and trees
 * along the roads whose kind asks for them. Positions start from a point on a road's line and move
 * sideways along RightOf by half the road width plus a margin. Trees ask layout_.Free for their
 * ground, so whatever must stay clear of them has to be claimed before Build runs.
 */
#include "worldgen/county_roadside.hpp"

#include <map>
#include <string>

namespace lockhaul::county {

using json = nlohmann::json;

void CountyRoadside::Build() {
    BuildBoothsAndSigns();
    BuildTrees();
}

// A guard booth beside each road barrier, and direction signs where roads leave for a place.
void CountyRoadside::BuildBoothsAndSigns() {
    for (int n : layout_.barriers()) {
        // The first edge decides which way the booth faces and which side is its right, so a
        // barrier node needs at least one edge.
        const int e = layout_.graph().EdgesAt(n).front();
        const Vec3 d = layout_.Dir(n, layout_.graph().Other(e, n));
        const RoadKind& k = layout_.Kind(layout_.graph().edges()[e].kind);
        Piece booth;
        booth.name = "GuardBooth";
        booth.position =
            layout_.node(n).position + RightOf(d) * (k.width * 0.5f + 3.5f) + Vec3(0, 1.4f, 0);
        booth.yaw = Yaw(d);
        booth.size = {2.6f, 2.8f, 2.6f};
        booth.color = "#c8c2b4";
        booth.collider = true;
        Add(layout_.groups().furniture, booth);
        Piece roof = booth;
        roof.name = "BoothRoof";
        roof.position.y = 2.95f;
        roof.size = {3.2f, 0.3f, 3.2f};
        roof.color = "#7b2d26";
        roof.collider = false;
        Add(layout_.groups().furniture, roof);
    }
    struct Look {
        std::string color, label;
    };
    std::map<std::string, Look> colors;
    // Each place must carry both signColor and label, even if no sign points to it, because at()
    // throws on a missing key.
    for (const Place& p : layout_.places()) {
        colors[p.name] = {p.def.at("signColor").get<std::string>(),
                          p.def.at("label").get<std::string>()};
    }
    int index = 0;
    for (const json& sign : d_.value("signs", json::array())) {
        const std::string where = "signs[" + std::to_string(index++) + "]";
        const int a = layout_.NodeIndex(sign.at("at").get<std::string>(), where);
        const int b = layout_.NodeIndex(sign.at("toward").get<std::string>(), where);
        const int e = layout_.graph().EdgeBetween(a, b);
        const auto color = colors.find(sign.at("place").get<std::string>());
        // The lines below index with e and dereference color, so they rely on Fail not returning.
        if (e < 0 || color == colors.end()) {
            CountyLayout::Fail(where + ": no road there or no such place");
        }
        const RoadKind& k = layout_.Kind(layout_.graph().edges()[e].kind);
        const Vec3 d = layout_.Dir(a, b);
        // On the right before the junction, facing the traffic that comes to it.
        const float side =
            k.pavement > 0 ? k.width * 0.5f + k.pavement - 0.5f : k.width * 0.5f + 2.5f;
        // The line from b through a is carried on 16 m past a. With an 8 m road and 3 m of
        // pavement the post stands 4 + 3 - 0.5 = 6.5 m to the right.
        const Vec3 base = layout_.node(a).position - d * 16.0f + RightOf(d) * side;
        Piece post;
        post.name = "SignPost";
        post.primitive = "cylinder";
        post.position = base + Vec3(0, 1.6f, 0);
        post.size = {0.15f, 3.2f, 0.15f};
        post.color = "#d0d0d0";
        post.collider = true;
        Add(layout_.groups().furniture, post);
        props_.AddSignBoard(layout_.groups().furniture, "DirectionSign", base + Vec3(0, 3.2f, 0),
                            Yaw(d), {3.0f, 1.2f}, color->second.color, color->second.label, true);
    }
}

void CountyRoadside::BuildTrees() {
    for (size_t e = 0; e < layout_.graph().edges().size(); ++e) {
        const auto& edge = layout_.graph().edges()[e];
        const RoadKind& k = layout_.Kind(edge.kind);
        // k.trees is the spacing in metres and the step of the loop below, which would never end
        // on zero.
        if (k.trees <= 0) {
            continue;
        }
        const Vec3 a = layout_.node(edge.a).position, b = layout_.node(edge.b).position;
        const float h = layout_.graph().Length(static_cast<int>(e));
        const Vec3 r = RightOf(layout_.Dir(edge.a, edge.b));
        // Shifts of up to 4 m keep trees at least 6 m from either node, and a road of 20 m or less
        // gets none.
        for (float at = 10; at < h - 10; at += k.trees) {
            for (float s : {-1.0f, 1.0f}) {
                const float off = k.width * 0.5f + layout_.dice().Range(5, 9);
                const float shift = layout_.dice().Range(-4, 4);
                Vec3 p = a + (b - a) * ((at + shift) / h) + r * (s * off);
                const float bankHalf = (k.width + 12) * 0.5f;
                // The bank under a climbing road reaches 6 m past the asphalt. Where the road is
                // raised, a tree 5.5 m out keeps the road's height and is dropped below, while one
                // 7 m out is set at ground level.
                if (p.y > 0.01f && off < bankHalf) {
                    p.y = a.y + (b.y - a.y) * ((at + shift) / h);
                } else {
                    p.y = 0;
                }
                if (p.y > 0.01f || !layout_.Free({p.x, p.z}, k.width * 0.5f + 4)) {
                    continue;
                }
                // The hill is pine country; the lowland roads have all three.
                const int pick = layout_.dice().Pick(edge.kind == "hill" ? 4 : 3);
                // Picks other than 0 and 1 become pines, so the wider range on hill roads only
                // adds pines.
                props_.AddTree(layout_.groups().furniture, p,
                               pick == 0   ? CountyProps::TreeKind::Broadleaf
                               : pick == 1 ? CountyProps::TreeKind::Poplar
                                           : CountyProps::TreeKind::Pine);
            }
        }
    }
}

}  // namespace lockhaul::county
