#pragma once

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// A path for traffic: a lane loop for cars or a walkway for pedestrians, as points relative to
/// its object. Distances along it are metres from the first point; on a loop they wrap.
class TrafficRoute : public Component {
public:
    /// The path's corners, metres in the object's space.
    std::vector<Vec3> points;
    /// The last point joins back to the first.
    bool loop = true;
    /// A walkway (pedestrians) rather than a lane (cars).
    bool pedestrian = false;
    /// Indices of the pieces (piece i runs from point i to point i+1) that cross a road.
    std::vector<int> crossings;
    /// Cruising speed along it, m/s.
    float speed = 10;

    /// Total length in metres (0 for fewer than two points).
    float length();
    /// The world point `distance` metres along (wrapped on a loop, clamped otherwise).
    Vec3 PointAt(float distance);
    /// The piece holding `distance`, and how far along the route that piece starts.
    int PieceAt(float distance, float* pieceStart = nullptr);
    /// The world point where piece `index` starts (index wraps on a loop).
    Vec3 Corner(int index);
    /// How many pieces there are.
    int pieceCount();
    /// Whether piece `index` is a road crossing.
    bool IsCrossing(int index) const;
    /// `distance` brought into [0, length) on a loop, into [0, length] otherwise.
    float Wrap(float distance);
    /// Forgets the cached world path, after the points or the object moved.
    void Invalidate() { prepared_ = false; }

private:
    void Prepare();
    /// PieceAt for a distance already wrapped.
    int PieceOfWrapped(float wrapped, float* pieceStart) const;

    bool prepared_ = false;
    std::vector<Vec3> world_;
    std::vector<float> starts_;
    std::vector<float> pieceLengths_;
    float length_ = 0;
};

}  // namespace lockhaul
