#include "driving/autopilot_route.hpp"

#include <algorithm>
#include <cmath>

#include "mission/check_point_script.hpp"
#include "mission/parking_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {
namespace {

constexpr const char* kTargetTag = "CarArrowTarget";
// Points closer than this on the ground are one point, metres.
constexpr float kSamePoint = 0.5f;
// A guard against a checkpoint chain that loops.
constexpr int kLongestChain = 64;
// With nowhere to go, the line starts this far behind the truck, metres.
constexpr float kFallbackBehind = 10.0f;
// Stretches shorter than this lead through a gate into a bay: driven on the centre line.
constexpr float kShortStretch = 30.0f;
// A stretch shorter than this has no direction of its own, metres.
constexpr float kNoLength = 1e-3f;
// At a corner the two stretches' offsets are joined along the bisector; this bounds how far out
// a hairpin's corner moves (the cosine of 120 degrees).
constexpr float kSharpestJoin = -0.5f;
// The truck is looked for on this many stretches from the start: the ones behind and the next.
constexpr size_t kStretchesSearched = 3;

}  // namespace

void AutopilotRoute::Start(const Vec3& position) {
    previous_ = position;
    earlier_ = position;
}

void AutopilotRoute::Lay(const Transform& truck, float laneOffset) {
    Gather(truck);
    Offset(laneOffset);
}

void AutopilotRoute::Gather(const Transform& truck) {
    std::vector<Vec3>& points = points_;
    points.clear();
    GameObject* target = Engine::Current().FindWithTag(kTargetTag);
    finalStretch_ = target == nullptr;
    if (target != lastTarget_.Get()) {
        // The checkpoint just passed is where the current stretch begins.
        if (GameObject* passed = lastTarget_.Get()) {
            earlier_ = previous_;
            previous_ = passed->transform().position();
        }
        lastTarget_ = target;
    }
    auto add = [&points](const Vec3& p) {
        if (points.empty() || glm::distance(Flat(points.back()), Flat(p)) > kSamePoint) {
            points.push_back(p);
        }
    };
    // The two checkpoints passed last keep the final stretch a line even once all are passed.
    add(earlier_);
    add(previous_);
    for (int guard = 0; target && guard < kLongestChain; ++guard) {
        add(target->transform().position());
        CheckPointScript* script = target->GetComponent<CheckPointScript>();
        target = script ? script->nextChk.Get() : nullptr;
    }
    if (!zone_) {
        zone_ = FindObjectOfType<ParkingHandler>();
    }
    if (ParkingHandler* zone = zone_.Get()) {
        add(zone->transform().position());
    }
    if (points.size() < 2) {
        points.insert(points.begin(), truck.TransformPoint(Vec3(0, 0, -kFallbackBehind)));
    }
}

void AutopilotRoute::Offset(float laneOffset) {
    const std::vector<Vec3>& route = points_;
    const size_t n = route.size();
    std::vector<glm::vec2>& line = line_;
    std::vector<glm::vec2>& shift = shift_;
    line.assign(n, glm::vec2(0));
    shift.assign(n > 1 ? n - 1 : 0, glm::vec2(0));
    for (size_t i = 0; i + 1 < n; ++i) {
        const glm::vec2 d = Flat(route[i + 1]) - Flat(route[i]);
        const float len = glm::length(d);
        const glm::vec2 dir = len > kNoLength ? d / len : glm::vec2(0, 1);
        shift[i] = len > kShortStretch ? glm::vec2(dir.y, -dir.x) * laneOffset : glm::vec2(0);
    }
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 offset(0);
        if (i == 0 || i + 1 == n) {
            offset = shift.empty() ? glm::vec2(0) : shift[i == 0 ? 0 : i - 1];
        } else {
            const glm::vec2 a = shift[i - 1], b = shift[i];
            if (glm::length(a) > 0 && glm::length(b) > 0) {
                const float cosine = glm::dot(a, b) / (glm::length(a) * glm::length(b));
                offset = (a + b) / (1.0f + std::max(cosine, kSharpestJoin));
            } else {
                offset = glm::length(a) > 0 ? a : b;
            }
        }
        line[i] = Flat(route[i]) + offset;
    }
    // The last point is the zone's centre, exactly.
    line[n - 1] = Flat(route[n - 1]);

    along_.assign(n, 0.0f);
    for (size_t i = 1; i < n; ++i) {
        along_[i] = along_[i - 1] + glm::length(line[i] - line[i - 1]);
    }
}

float AutopilotRoute::Locate(const glm::vec2& position) const {
    const std::vector<glm::vec2>& line = line_;
    const size_t n = line.size();
    float here = 0, best = 1e9f;
    for (size_t i = 0; i + 1 < n && i < kStretchesSearched; ++i) {
        const glm::vec2 d = line[i + 1] - line[i];
        const float len2 = glm::dot(d, d);
        const float t =
            len2 > 0 ? std::clamp(glm::dot(position - line[i], d) / len2, 0.0f, 1.0f) : 0;
        const float dist = glm::length(line[i] + d * t - position);
        if (dist < best) {
            best = dist;
            here = along_[i] + t * std::sqrt(len2);
        }
    }
    return here;
}

glm::vec2 AutopilotRoute::PointAt(float distance) const {
    const std::vector<glm::vec2>& line = line_;
    const std::vector<float>& at = along_;
    const size_t n = line.size();
    const float total = at[n - 1];
    if (distance >= total) {
        const glm::vec2 d = n > 1 ? line[n - 1] - line[n - 2] : glm::vec2(0, 1);
        const float len = glm::length(d);
        return line[n - 1] + (len > kNoLength ? d / len : glm::vec2(0)) * (distance - total);
    }
    size_t i = 0;
    while (i + 2 < n && at[i + 1] < distance) {
        ++i;
    }
    const float len = at[i + 1] - at[i];
    return line[i] + (line[i + 1] - line[i]) * (len > 0 ? (distance - at[i]) / len : 0.0f);
}

}  // namespace lockhaul
