/*
 * Folds the motion state of an engine's rigidbodies into one running hash. Each overload breaks
 * its value into floats, which end up in Bytes(), so the result depends on the order of the calls
 * and of the bodies found.
 */
#include "platform/physics/body_state_hash.hpp"

#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/body_pose.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {

void BodyStateHash::Bytes(const void* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        state_ = (state_ ^ bytes[i]) * kPrime;
    }
}

void BodyStateHash::Add(float value) {
    // Hashes the float's bits, not its value: 0.0 and -0.0 compare equal but hash differently.
    Bytes(&value, sizeof value);
}

void BodyStateHash::Add(const Vec3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
}

void BodyStateHash::Add(const Quat& q) {
    Add(q.w);
    Add(q.x);
    Add(q.y);
    Add(q.z);
}

void BodyStateHash::Add(const Transform& transform) {
    const BodyPose pose = BodyPose::World(transform);
    Add(pose.position);
    Add(pose.rotation);
}

void BodyStateHash::Add(const Rigidbody& body) {
    // Takes in both the transform's placement and the body's own, so a difference in either one
    // reaches the hash.
    Add(body.transform());
    Add(body.position());
    Add(body.rotation());
    Add(body.velocity());
    Add(body.angularVelocity());
}

void BodyStateHash::AddBodies(const Engine& engine) {
    std::vector<Rigidbody*> bodies;
    engine.FindObjectsOfType(bodies);
    for (const Rigidbody* body : bodies) {
        Add(*body);
    }
    // A fixed 64-bit count feeds eight bytes whatever the width of size_t, even with no bodies.
    const std::uint64_t count = bodies.size();
    Bytes(&count, sizeof count);
}

}  // namespace lockhaul
