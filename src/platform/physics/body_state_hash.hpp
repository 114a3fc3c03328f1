#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engine/math.hpp"

namespace lockhaul {

class Engine;
class Rigidbody;
class Transform;

/// A 64-bit digest (FNV-1a over the exact bits) of where things are and how they move, for
/// telling whether two runs of the same inputs came out the same, to the last bit.
class BodyStateHash {
public:
    /// Takes in a body: its object's world placement, the body's own placement and velocities.
    void Add(const Rigidbody& body);
    /// Takes in an object's world placement.
    void Add(const Transform& transform);
    void Add(const Vec3& v);
    void Add(const Quat& q);
    void Add(float value);

    std::uint64_t value() const { return state_; }

    /// Takes in every active Rigidbody of `engine` (dynamic and kinematic) in the engine's
    /// order, and how many there are.
    void AddBodies(const Engine& engine);

private:
    void Bytes(const void* data, std::size_t size);

    std::uint64_t state_ = 14695981039346656037ull;
};

}  // namespace lockhaul
