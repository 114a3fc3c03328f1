#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class ParkingHandler;
class Transform;

/// The way the mission autopilot drives: the checkpoints passed last, the chain from the shown
/// "CarArrowTarget" checkpoint on and the parking zone's centre, laid as a line on the ground
/// that keeps right of the centre line on the long stretches. Distances are metres along it.
class AutopilotRoute {
public:
    /// Forgets the checkpoints passed: the stretch being driven starts at `position`.
    void Start(const Vec3& position);
    /// Gathers the points for this frame and lays the line `laneOffset` metres right of them;
    /// `truck` places a point behind it when there is nowhere else to go.
    void Lay(const Transform& truck, float laneOffset);

    /// How far along the line the point nearest to `position` is, looking at the first stretches.
    float Locate(const glm::vec2& position) const;
    /// The point `distance` metres along the line; past its end, straight on from the last stretch.
    glm::vec2 PointAt(float distance) const;

    /// The line's length, to the zone's centre.
    float length() const { return along_.back(); }
    /// The point on the ground under `v`.
    static glm::vec2 Flat(const Vec3& v) { return {v.x, v.z}; }

    /// Whether every checkpoint is passed: only the zone is left.
    bool finalStretch() const { return finalStretch_; }
    /// The laid line's corners and how far along it each one is.
    const std::vector<glm::vec2>& corners() const { return line_; }
    const std::vector<float>& along() const { return along_; }

private:
    void Gather(const Transform& truck);
    void Offset(float laneOffset);

    Ref<GameObject> lastTarget_;
    Ref<ParkingHandler> zone_;
    Vec3 previous_{0};
    Vec3 earlier_{0};
    bool finalStretch_ = false;
    // Kept between frames so that a frame's planning reuses their room.
    std::vector<Vec3> points_;
    std::vector<glm::vec2> shift_;
    std::vector<glm::vec2> line_;
    std::vector<float> along_;
};

}  // namespace lockhaul
