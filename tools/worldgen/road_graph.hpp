#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"

namespace lockhaul {

/// The county's road network: named junction points joined by road pieces of a kind ("town",
/// "country", "drive", ...). Used to build the geometry, to check that every place is reachable
/// and to find the routes between places.
class RoadGraph {
public:
    struct Node {
        std::string name;
        Vec3 position{0, 0, 0};
    };
    struct Edge {
        int a = 0;
        int b = 0;
        std::string kind;
    };

    /// Adds a node; returns its index, or -1 when the name is already taken.
    int AddNode(std::string name, const Vec3& position);
    /// Joins two nodes; false for an index out of range, a loop onto itself or a repeated pair.
    bool AddEdge(int a, int b, std::string kind);
    /// The index of a named node, or -1.
    int Find(std::string_view name) const;

    const std::vector<Node>& nodes() const { return nodes_; }
    const std::vector<Edge>& edges() const { return edges_; }
    /// Indices of the edges that touch a node (empty for a bad index).
    const std::vector<int>& EdgesAt(int node) const;
    /// The node at the other end of an edge from `node`.
    int Other(int edge, int node) const;
    /// The edge joining two nodes, or -1.
    int EdgeBetween(int a, int b) const;

    /// The shortest path by length from one node to another (both ends included); empty when
    /// there is none or an index is bad.
    std::vector<int> ShortestPath(int from, int to) const;
    /// Horizontal length of an edge, metres.
    float Length(int edge) const;

private:
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<std::vector<int>> incident_;
};

}  // namespace lockhaul
