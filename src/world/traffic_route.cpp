/*
 * Answers distance questions about a path from a cache of world corners, piece starts and piece
 * lengths. The length, wrap, piece, corner and point queries build that cache through Prepare,
 * then reuse it until Invalidate, so later changes to the points, the loop flag or the transform
 * stay unseen till then. PointAt wraps its distance, finds the piece by binary search and
 * interpolates between that piece's two corners.
 */
#include "world/traffic_route.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void TrafficRoute::Prepare() {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    world_.clear();
    starts_.clear();
    pieceLengths_.clear();
    length_ = 0;
    for (const Vec3& p : points) {
        world_.push_back(transform().TransformPoint(p));
    }
    const int pieces = pieceCount();
    // On a loop the modulo closes the path: four points make four pieces, against three when open.
    for (int i = 0; i < pieces; ++i) {
        starts_.push_back(length_);
        pieceLengths_.push_back(glm::length(world_[(i + 1) % world_.size()] - world_[i]));
        length_ += pieceLengths_.back();
    }
}

int TrafficRoute::pieceCount() {
    if (points.size() < 2) {
        return 0;
    }
    return static_cast<int>(loop ? points.size() : points.size() - 1);
}

float TrafficRoute::length() {
    Prepare();
    return length_;
}

float TrafficRoute::Wrap(float distance) {
    Prepare();
    // fmod by zero or of an infinity would give NaN.
    if (length_ <= 0 || !std::isfinite(distance)) {
        return 0;
    }
    if (!loop) {
        return std::clamp(distance, 0.0f, length_);
    }
    float wrapped = std::fmod(distance, length_);
    // fmod keeps the sign: on a 100 m loop, -30 becomes 70.
    if (wrapped < 0) {
        wrapped += length_;
    }
    // Adding the length to a tiny negative can round to the length itself.
    return wrapped >= length_ ? 0 : wrapped;
}

int TrafficRoute::PieceAt(float distance, float* pieceStart) {
    Prepare();
    return PieceOfWrapped(Wrap(distance), pieceStart);
}

int TrafficRoute::PieceOfWrapped(float wrapped, float* pieceStart) const {
    if (starts_.empty()) {
        if (pieceStart) {
            *pieceStart = 0;
        }
        return 0;
    }
    // The last start not beyond the distance wins: with starts 0, 10 and 25, 10 gives piece 1.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), wrapped);
    const int index = std::max(0, static_cast<int>(it - starts_.begin()) - 1);
    if (pieceStart) {
        *pieceStart = starts_[index];
    }
    return index;
}

Vec3 TrafficRoute::Corner(int index) {
    Prepare();
    if (world_.empty()) {
        return transform().position();
    }
    const int count = static_cast<int>(world_.size());
    // The second modulo handles negatives: of four corners, -1 gives 3.
    return world_[((index % count) + count) % count];
}

Vec3 TrafficRoute::PointAt(float distance) {
    Prepare();
    if (world_.size() < 2) {
        return world_.empty() ? transform().position() : world_[0];
    }
    const float wrapped = Wrap(distance);
    float start = 0;
    const int index = PieceOfWrapped(wrapped, &start);
    const Vec3 a = world_[index];
    const Vec3 b = world_[(index + 1) % world_.size()];
    const float pieceLength = pieceLengths_[index];
    // Two equal neighbouring points make a zero-length piece, which must not divide.
    const float t = pieceLength > 0 ? std::clamp((wrapped - start) / pieceLength, 0.0f, 1.0f) : 0;
    return a + (b - a) * t;
}

bool TrafficRoute::IsCrossing(int index) const {
    return std::find(crossings.begin(), crossings.end(), index) != crossings.end();
}

LOCKHAUL_COMPONENT(TrafficRoute, field("points", &TrafficRoute::points),
                   field("loop", &TrafficRoute::loop),
                   field("pedestrian", &TrafficRoute::pedestrian),
                   field("crossings", &TrafficRoute::crossings),
                   field("speed", &TrafficRoute::speed));

}  // namespace lockhaul
