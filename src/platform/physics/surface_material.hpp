#pragma once

#include <string>

class btCollisionObject;

namespace lockhaul {

class Collider;

/// The friction, rolling friction and restitution of a surface, as a collider sets them or as
/// two touching surfaces give them to their contact.
struct SurfaceMaterial {
    float friction = 0.5f;
    float rollingFriction = 0;
    float restitution = 0;

    /// The collider's values; each one that is not a finite, non-negative number is replaced by
    /// its default and named in `error` (left empty when all are good).
    static SurfaceMaterial Of(const Collider& collider, std::string& error);
    /// What two touching surfaces give their contact, by Bullet's own rule (btManifoldResult):
    /// friction and restitution multiply, friction capped at 10; rolling friction is each side's
    /// rolling friction times the other side's friction, summed and capped at 10.
    static SurfaceMaterial Combine(const SurfaceMaterial& a, const SurfaceMaterial& b);
    /// The values a Bullet object carries now.
    static SurfaceMaterial Read(const btCollisionObject& object);
    /// Sets the values on a Bullet object.
    void ApplyTo(btCollisionObject& object) const;

    friend bool operator==(const SurfaceMaterial&, const SurfaceMaterial&) = default;
};

}  // namespace lockhaul
