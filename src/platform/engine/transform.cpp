/*
 * Keeps local placement as the source of truth and derives world values from the parent chain on
 * demand. Setters given world values convert them to local ones and call Changed(), which marks
 * the cached matrices of the whole subtree stale; the next read rebuilds them through
 * UpdateWorld(). Reparenting edits both the parent pointer and the parent's child list, then tells
 * the GameObject.
 */
#include "platform/engine/transform.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {

Transform::~Transform() {
    // The pointer is cleared before the call, so the watcher already finds this transform
    // unwatched inside its callback.
    if (watcher_) {
        TransformWatcher* watcher = watcher_;
        watcher_ = nullptr;
        watcher->OnTransformDestroyed(*this);
    }
}

void Transform::UpdateWorld() const {
    if (!worldStale_) {
        return;
    }
    const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        // Refreshing the parent first keeps the rule MarkWorldStale() relies on: a fresh transform
        // never sits below a stale one.
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    worldStale_ = false;
}

const Quat& Transform::worldRotation() const {
    UpdateWorld();
    return worldRotation_;
}

const Mat4& Transform::worldToLocalMatrix() const {
    // The inverse has its own flag because it is computed only when asked for; refreshing the
    // world matrix alone leaves it stale.
    if (inverseStale_) {
        UpdateWorld();
        inverse_ = glm::inverse(world_);
        inverseStale_ = false;
    }
    return inverse_;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Changed();
}

Quat Transform::rotation() const {
    return worldRotation();
}

void Transform::SetRotation(const Quat& world) {
    const Quat w = glm::normalize(world);
    // Solves parent * local = world for local, so composing with the parent's rotation gives back
    // the requested one.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * w) : w;
    Changed();
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::forward() const {
    return glm::normalize(rotation() * Vec3(0, 0, 1));
}
Vec3 Transform::right() const {
    return glm::normalize(rotation() * Vec3(1, 0, 0));
}
Vec3 Transform::up() const {
    return glm::normalize(rotation() * Vec3(0, 1, 0));
}

Mat4 Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    UpdateWorld();
    return Vec3(world_ * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 direction = worldPoint - position();
    if (glm::length(direction) < 1e-6f) {
        return;
    }
    SetRotation(QuatLookRotation(direction, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees) {
    // Multiplying on the right applies the turn in the transform's own axes; on the left it would
    // turn about the parent's.
    localRotation_ = glm::normalize(localRotation_ * QuatFromEuler(eulerDegrees));
    Changed();
}

void Transform::RotateAround(const Vec3& localAxis, float degrees) {
    if (glm::length(localAxis) < 1e-6f) {
        return;
    }
    localRotation_ = glm::normalize(
        localRotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(localAxis)));
    Changed();
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) {
        return;
    }
    // IsChildOf() starts at the parent and so does not count the transform itself, hence the
    // separate test for self.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        Log::Error("SetParent: '" + gameObject_.name() + "' cannot become a child of itself");
        return;
    }
    // World values depend on parent_, so they must be read before it changes.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    Changed();
    if (parent_) {
        parent_->children_.push_back(this);
    }
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1);
        // Divides by the size of the parent scale and puts its sign back, with a floor that avoids
        // division by zero. World scale 2 under parent scale -4 gives 2 / 4 * -1 = -0.5, and -4 *
        // -0.5 is 2 again.
        localScale_ = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) *
                      glm::sign(parentScale + Vec3(1e-12f));
        MarkWorldStale();
    }
    gameObject_.OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : children_) {
        if (child->gameObject_.name() == name) {
            return child;
        }
    }
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) {
        t = t->parent_;
    }
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = parent_; t; t = t->parent_) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    // Roots have no sibling list here, so every root reports 0.
    if (!parent_) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

}  // namespace lockhaul
