#pragma once

// Conversions between our math types and Bullet's. Only for files inside platform/physics and
// platform/vehicle: game code never sees Bullet types.

#include <btBulletDynamicsCommon.h>

#include "platform/engine/math.hpp"
#include "platform/physics/body_pose.hpp"

namespace lockhaul {

inline btVector3 ToBullet(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBullet(const BodyPose& pose) {
    return btTransform(ToBullet(pose.rotation), ToBullet(pose.position));
}
inline Vec3 FromBullet(const btVector3& v) {
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
inline Quat FromBullet(const btQuaternion& q) {
    return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                static_cast<float>(q.z()));
}
inline BodyPose FromBullet(const btTransform& t) {
    return {FromBullet(t.getOrigin()), glm::normalize(FromBullet(t.getRotation()))};
}

}  // namespace lockhaul
