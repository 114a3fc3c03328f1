/*
 * Stores the road network as nodes, edges and, for each node, the indices of the edges touching
 * it, and answers lookups and shortest-path queries over them. AddNode opens an incident list
 * beside each node, and AddEdge records a new edge at both ends, so the lists stay in step. Nodes
 * and edges are only appended, which keeps indices already handed out valid.
 */
#include "worldgen/road_graph.hpp"

#include <limits>
#include <queue>

namespace lockhaul {

int RoadGraph::AddNode(std::string name, const Vec3& position) {
    if (Find(name) >= 0) {
        return -1;
    }
    nodes_.push_back({std::move(name), position});
    incident_.emplace_back();
    return static_cast<int>(nodes_.size()) - 1;
}

bool RoadGraph::AddEdge(int a, int b, std::string kind) {
    const int count = static_cast<int>(nodes_.size());
    // The range tests also protect the unchecked incident_ indexing below. EdgeBetween matches
    // either direction, so A-B blocks a later B-A.
    if (a < 0 || b < 0 || a >= count || b >= count || a == b || EdgeBetween(a, b) >= 0) {
        return false;
    }
    edges_.push_back({a, b, std::move(kind)});
    const int index = static_cast<int>(edges_.size()) - 1;
    incident_[a].push_back(index);
    incident_[b].push_back(index);
    return true;
}

int RoadGraph::Find(std::string_view name) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::vector<int>& RoadGraph::EdgesAt(int node) const {
    // Static because the caller receives a reference that must outlive the call.
    static const std::vector<int> kNone;
    if (node < 0 || node >= static_cast<int>(incident_.size())) {
        return kNone;
    }
    return incident_[node];
}

int RoadGraph::Other(int edge, int node) const {
    const Edge& e = edges_.at(edge);
    // A node that is not on the edge gets `a` back, so pass one of its ends.
    return e.a == node ? e.b : e.a;
}

int RoadGraph::EdgeBetween(int a, int b) const {
    for (int e : EdgesAt(a)) {
        if (Other(e, a) == b) {
            return e;
        }
    }
    return -1;
}

float RoadGraph::Length(int edge) const {
    const Edge& e = edges_.at(edge);
    const Vec3 d = nodes_[e.b].position - nodes_[e.a].position;
    return glm::length(Vec2(d.x, d.z));
}

std::vector<int> RoadGraph::ShortestPath(int from, int to) const {
    const int count = static_cast<int>(nodes_.size());
    if (from < 0 || to < 0 || from >= count || to >= count) {
        return {};
    }
    std::vector<float> best(count, std::numeric_limits<float>::infinity());
    std::vector<int> previous(count, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[from] = 0;
    open.push({0.0f, from});
    while (!open.empty()) {
        const auto [cost, node] = open.top();
        open.pop();
        // The queue can't lower a cost in place, so a node may be queued at 9 and again at 5; the
        // 9 is stale when it surfaces.
        if (cost > best[node]) {
            continue;
        }
        // Lengths are not negative, so the first fresh pop of the target has its final cost.
        if (node == to) {
            break;
        }
        for (int e : incident_[node]) {
            const int next = Other(e, node);
            const float through = cost + Length(e);
            if (through < best[next]) {
                best[next] = through;
                previous[next] = node;
                open.push({through, next});
            }
        }
    }
    if (from != to && previous[to] < 0) {
        return {};
    }
    std::vector<int> path;
    for (int at = to; at >= 0; at = previous[at]) {
        path.insert(path.begin(), at);
        if (at == from) {
            break;
        }
    }
    return path;
}

}  // namespace lockhaul
