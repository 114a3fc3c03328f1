#pragma once

#include <cstdint>

#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"

namespace lockhaul {

class GameObject;
class Transform;

/// Hears every change of the transforms it watches and their end, so that a system keeping
/// placements of things that rarely move need not look at each of them every frame.
class TransformWatcher {
public:
    /// The transform's local placement or parent changed (its children are not told).
    virtual void OnTransformChanged(Transform& transform) = 0;
    /// The transform is being destroyed; it is no longer watched.
    virtual void OnTransformDestroyed(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;
};

/// Placement of a GameObject: local position, rotation and scale relative to its parent, and the
/// tree of parents and children. World values are computed from the chain of parents.
class Transform : public Object {
public:
    explicit Transform(GameObject& owner) : gameObject_(owner) {}
    ~Transform() override;

    GameObject& gameObject() const { return gameObject_; }

    /// World position, metres.
    Vec3 position() const;
    void SetPosition(const Vec3& world);
    /// World rotation.
    Quat rotation() const;
    void SetRotation(const Quat& world);
    /// World rotation as Euler degrees (Z, X, Y order).
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& value) {
        localPosition_ = value;
        Changed();
    }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& value) {
        localRotation_ = glm::normalize(value);
        Changed();
    }
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = QuatFromEuler(degrees);
        Changed();
    }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& value) {
        localScale_ = value;
        Changed();
    }
    /// Product of the scales along the chain of parents (ignores rotation shear).
    Vec3 lossyScale() const;

    /// Unit axes of the world rotation: forward +Z, right +X, up +Y.
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    /// Local-to-world matrix (translation, rotation, scale of the whole chain).
    Mat4 localToWorldMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const;

    /// Turns the transform so that forward points at `worldPoint`, with up towards `worldUp`.
    /// Does nothing when the point is the transform's own position.
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));
    /// Rotates by Euler degrees about the local axes (Z, then X, then Y), like turning a steering
    /// wheel about its own axle.
    void Rotate(const Vec3& eulerDegrees);
    /// Rotates by `degrees` about `axis` given in local coordinates.
    void RotateAround(const Vec3& localAxis, float degrees);
    /// Moves by `delta` in world space.
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

    /// Counts every change of the local placement or of the parent (it wraps around): a system
    /// that remembers the counts along a chain of parents knows without any arithmetic that
    /// nothing on it moved.
    uint32_t changes() const { return changes_; }

    /// The one watcher told of this transform's changes, or null. Setting another replaces it.
    TransformWatcher* watcher() const { return watcher_; }
    void SetWatcher(TransformWatcher* watcher) { watcher_ = watcher; }

    Transform* parent() const { return parent_; }
    /// Changes the parent (null detaches to a root). With `keepWorld`, the world placement stays
    /// as it was; otherwise the local values stay. A parent that would make a cycle is refused
    /// (logged) and nothing changes.
    void SetParent(Transform* newParent, bool keepWorld = true);
    /// Detaches from the parent, keeping the world placement.
    void Detach() { SetParent(nullptr, true); }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    /// The first direct child with this name, or null.
    Transform* Find(std::string_view name) const;
    Transform& root();
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;

private:
    friend class GameObject;
    friend class Engine;
    void Changed() {
        ++changes_;
        MarkWorldStale();
        if (watcher_) {
            watcher_->OnTransformChanged(*this);
        }
    }
    // The cached world values of this transform and everything below it are out of date. A
    // stale transform has only stale ones below it (a world value is brought up to date from
    // the root down), so the walk stops at the first one already stale.
    void MarkWorldStale() {
        if (!worldStale_) {
            worldStale_ = true;
            inverseStale_ = true;
            for (Transform* child : children_) {
                child->MarkWorldStale();
            }
        }
    }
    // Brings the cached world matrix and rotation up to date from the chain of parents.
    void UpdateWorld() const;
    const Quat& worldRotation() const;
    const Mat4& worldToLocalMatrix() const;

    GameObject& gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    uint32_t changes_ = 0;
    TransformWatcher* watcher_ = nullptr;
    // World values are asked for far more often than transforms move (every collider, wheel
    // and camera reads its parents' chain), so they are kept until something on the chain moves.
    mutable Mat4 world_{1.0f};
    mutable Mat4 inverse_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool worldStale_ = true;
    mutable bool inverseStale_ = true;
};

}  // namespace lockhaul
