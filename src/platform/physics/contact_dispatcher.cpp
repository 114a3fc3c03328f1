#include "platform/physics/contact_dispatcher.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collision.hpp"

namespace lockhaul {
namespace {

void LogHookError(const Ref<Component>& alive, const char* hook, const char* what) {
    if (Component* c = alive.Get()) {
        Log::Error(c->typeName() + "." + hook + " on '" + c->gameObject().name() + "': " + what);
    } else {
        Log::Error(std::string(hook) + ": " + what);
    }
}

template <class Arg>
void CallHook(Component& component, void (Component::*hook)(Arg), Arg argument, const char* name) {
    Ref<Component> alive(&component);
    try {
        (component.*hook)(argument);
    } catch (const std::exception& e) {
        LogHookError(alive, name, e.what());
    } catch (...) {
        LogHookError(alive, name, "unknown exception");
    }
}

Collision MakeCollision(const ContactPair& pair, int side) {
    Collision c;
    Collider* self = (side == 0 ? pair.colliderA : pair.colliderB).Get();
    Collider* other = (side == 0 ? pair.colliderB : pair.colliderA).Get();
    Rigidbody* otherBody = (side == 0 ? pair.bodyB : pair.bodyA).Get();
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
    c.transform = &c.gameObject->transform();
    c.thisCollider = self;
    c.point = pair.point;
    c.normal = side == 0 ? pair.normal : -pair.normal;
    const Vec3 mine = side == 0 ? pair.velocityA : pair.velocityB;
    const Vec3 theirs = side == 0 ? pair.velocityB : pair.velocityA;
    c.relativeVelocity = theirs - mine;
    c.impulse = side == 0 ? pair.impulseOnA : -pair.impulseOnA;
    return c;
}

// The objects that hear a side's events: its collider's object and its Rigidbody's.
void ReceiversOf(const ContactPair& pair, int side, Ref<GameObject> out[2]) {
    Collider* collider = (side == 0 ? pair.colliderA : pair.colliderB).Get();
    Rigidbody* body = (side == 0 ? pair.bodyA : pair.bodyB).Get();
    out[0] = Ref<GameObject>(collider ? &collider->gameObject() : nullptr);
    GameObject* bodyObject = body ? &body->gameObject() : nullptr;
    out[1] = Ref<GameObject>(bodyObject && out[0].Get() != bodyObject ? bodyObject : nullptr);
}

}  // namespace

void ContactDispatcher::Deliver(std::vector<ContactPair>& touching) {
    if (delivering_) {
        // The pairs being told would move under the hooks still running.
        Log::Error("A contact hook stepped the physics world; the contacts of that step are lost");
        touching.clear();
        return;
    }
    delivering_ = true;
    Merge(touching);
    lateNow_.swap(late_);
    for (LateExit& exit : lateNow_) {
        for (const Ref<GameObject>& receiver : exit.receivers) {
            GameObject* object = receiver.Get();
            if (object && object->activeInHierarchy()) {
                CallOn(*object, exit.pair, Phase::Exit, exit.side, changes_);
            }
        }
    }
    lateNow_.clear();
    stepExitsInFlight_ = true;
    TellExits(0);
    stepExitsInFlight_ = false;
    levels_[0].clear();
    // The list does not grow while hooks run (a departure only marks pairs ended), so a pair
    // stays where it is.
    for (ContactPair& pair : pairs_) {
        for (int side = 0; side < 2 && pair.fresh && !pair.ended; ++side) {
            pair.heard[side] = true;
            Tell(pair, Phase::Enter, side);
        }
    }
    for (ContactPair& pair : pairs_) {
        for (int side = 0; side < 2 && !pair.fresh && !pair.ended; ++side) {
            if (pair.heard[side]) {
                Tell(pair, Phase::Stay, side);
            }
        }
    }
    delivering_ = false;
}

size_t ContactDispatcher::touchingCount() const {
    return pairs_.size() - endedCount_;
}

// Compares this step's pairs with the last step's: the ones gone are the step's exits, the new
// ones fresh, the others keep what their sides heard.
void ContactDispatcher::Merge(std::vector<ContactPair>& now) {
    DropEnded();
    std::vector<Exit>& exits = levels_[0];
    exits.clear();
    // Room for every pair ending at once, so that a step with more exits than any before
    // allocates nothing once the pair count has been reached.
    exits.reserve(pairs_.size());
    size_t i = 0;
    size_t j = 0;
    while (i < pairs_.size() || j < now.size()) {
        if (j == now.size() || (i < pairs_.size() && pairs_[i] < now[j])) {
            Exit& exit = exits.emplace_back();
            exit.pending[0] = pairs_[i].heard[0];
            exit.pending[1] = pairs_[i].heard[1];
            exit.pair = std::move(pairs_[i]);
            ++i;
        } else if (i == pairs_.size() || now[j] < pairs_[i]) {
            now[j].heard[0] = now[j].heard[1] = false;
            now[j].fresh = true;
            now[j].ended = false;
            ++j;
        } else {
            now[j].heard[0] = pairs_[i].heard[0];
            now[j].heard[1] = pairs_[i].heard[1];
            now[j].fresh = false;
            now[j].ended = false;
            ++i;
            ++j;
        }
    }
    pairs_.swap(now);
    now.clear();
    bySideStale_ = true;
}

void ContactDispatcher::DropEnded() {
    if (endedCount_ > 0) {
        std::erase_if(pairs_, [](const ContactPair& p) { return p.ended; });
        endedCount_ = 0;
        bySideStale_ = true;
    }
}

void ContactDispatcher::IndexBySide() {
    bySide_.clear();
    for (size_t i = 0; i < pairs_.size(); ++i) {
        if (!pairs_[i].ended) {
            bySide_.emplace_back(pairs_[i].a, static_cast<uint32_t>(i));
            bySide_.emplace_back(pairs_[i].b, static_cast<uint32_t>(i));
        }
    }
    std::sort(bySide_.begin(), bySide_.end());
    bySideStale_ = false;
}

bool ContactDispatcher::Leaving(uint64_t id) const {
    return std::binary_search(leaving_.begin(), leaving_.end(), id);
}

void ContactDispatcher::EndPairsOf(std::span<const uint64_t> ids, bool notify) {
    ++changes_;
    leaving_.assign(ids.begin(), ids.end());
    std::sort(leaving_.begin(), leaving_.end());
    if (levels_.size() < depth_ + 2) {
        levels_.resize(depth_ + 2);
    }
    std::vector<Exit>& now = levels_[depth_ + 1];
    now.clear();
    if (bySideStale_) {
        IndexBySide();
    }
    endedSlots_.clear();
    for (const uint64_t id : leaving_) {
        auto it = std::lower_bound(bySide_.begin(), bySide_.end(), std::make_pair(id, uint32_t{0}));
        for (; it != bySide_.end() && it->first == id; ++it) {
            if (!pairs_[it->second].ended) {
                endedSlots_.push_back(it->second);
            }
        }
    }
    // In pair order, as the step tells them; a pair of two leaving colliders once.
    std::sort(endedSlots_.begin(), endedSlots_.end());
    endedSlots_.erase(std::unique(endedSlots_.begin(), endedSlots_.end()), endedSlots_.end());
    for (const uint32_t slot : endedSlots_) {
        ContactPair& pair = pairs_[slot];
        pair.ended = true;
        ++endedCount_;
        Split(pair, pair.heard, notify, now);
    }
    // Exits being told that the leaving side has not heard yet: told now to the staying side
    // (the leaving collider still exists), later to the leaving one.
    for (size_t level = stepExitsInFlight_ ? 0 : 1; level <= depth_; ++level) {
        for (Exit& exit : levels_[level]) {
            if (!Leaving(exit.pair.a) && !Leaving(exit.pair.b)) {
                continue;
            }
            const bool owed[2] = {exit.pending[0], exit.pending[1]};
            exit.pending[0] = exit.pending[1] = false;
            Split(exit.pair, owed, notify, now);
        }
    }
}

// Turns an ended pair into the Exit its staying side hears now and the one its leaving side may
// hear at the next step.
void ContactDispatcher::Split(const ContactPair& pair, const bool owed[2], bool notify,
                              std::vector<Exit>& now) {
    if (!notify) {
        return;
    }
    Exit exit{pair, {false, false}};
    for (int side = 0; side < 2; ++side) {
        if (!owed[side]) {
            continue;
        }
        if (Leaving(side == 0 ? pair.a : pair.b)) {
            LateExit late;
            ReceiversOf(pair, side, late.receivers);
            late.pair = pair;
            late.side = side;
            late_.push_back(std::move(late));
        } else {
            exit.pending[side] = true;
        }
    }
    if (exit.pending[0] || exit.pending[1]) {
        now.push_back(std::move(exit));
    }
}

void ContactDispatcher::TellDeparted() {
    ++depth_;
    TellExits(depth_);
    levels_[depth_].clear();
    --depth_;
}

void ContactDispatcher::TellExits(size_t level) {
    // Indexed: a departure inside a hook may add a level, which moves the lists (not their
    // elements).
    for (size_t i = 0; i < levels_[level].size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            Exit& exit = levels_[level][i];
            if (exit.pending[side]) {
                exit.pending[side] = false;
                Tell(exit.pair, Phase::Exit, side);
            }
        }
    }
}

void ContactDispatcher::Tell(const ContactPair& pair, Phase phase, int side) {
    const uint64_t checked = changes_;
    Ref<GameObject> receivers[2];
    ReceiversOf(pair, side, receivers);
    for (const Ref<GameObject>& receiver : receivers) {
        if (GameObject* object = receiver.Get()) {
            CallOn(*object, pair, phase, side, checked);
        }
    }
}

// Calls the hook on every enabled component of `receiver`, checking before each call that the
// pair and the other collider still exist (an earlier hook may have hidden or destroyed
// anything). `checked` is the change count when the pair and handles were last checked.
void ContactDispatcher::CallOn(GameObject& receiver, const ContactPair& pair, Phase phase, int side,
                               uint64_t checked) {
    // Handles first: a hook may add or remove components while we walk.
    constexpr size_t kInline = 8;
    const auto& owned = receiver.components();
    Ref<Component> inlineRefs[kInline];
    std::vector<Ref<Component>> heapRefs;
    Ref<Component>* refs = inlineRefs;
    if (owned.size() > kInline) {
        heapRefs.resize(owned.size());
        refs = heapRefs.data();
    }
    const size_t count = owned.size();
    for (size_t i = 0; i < count; ++i) {
        refs[i].Reset(owned[i].get());
    }
    const Ref<Collider>& otherRef = side == 0 ? pair.colliderB : pair.colliderA;
    Collider* other = otherRef.Get();
    std::optional<Collision> collision;
    uint64_t seen = checked;
    for (size_t i = 0; i < count; ++i) {
        Component* component = refs[i].Get();
        if (!component || !component->isActiveAndEnabled()) {
            continue;
        }
        if (seen != changes_ || !other) {
            // A hook ended pairs or removed colliders: check again before going on.
            if (phase != Phase::Exit && pair.ended) {
                return;
            }
            other = otherRef.Get();
            if (!other) {
                return;
            }
            collision.reset();
            seen = changes_;
        }
        if (pair.trigger) {
            void (Component::*hook)(Collider&) = phase == Phase::Enter  ? &Component::OnTriggerEnter
                                                 : phase == Phase::Stay ? &Component::OnTriggerStay
                                                                        : &Component::OnTriggerExit;
            const char* name = phase == Phase::Enter  ? "OnTriggerEnter"
                               : phase == Phase::Stay ? "OnTriggerStay"
                                                      : "OnTriggerExit";
            CallHook<Collider&>(*component, hook, *other, name);
        } else {
            void (Component::*hook)(const Collision&) =
                phase == Phase::Enter  ? &Component::OnCollisionEnter
                : phase == Phase::Stay ? &Component::OnCollisionStay
                                       : &Component::OnCollisionExit;
            const char* name = phase == Phase::Enter  ? "OnCollisionEnter"
                               : phase == Phase::Stay ? "OnCollisionStay"
                                                      : "OnCollisionExit";
            if (!collision) {
                collision = MakeCollision(pair, side);
            }
            CallHook<const Collision&>(*component, hook, *collision, name);
        }
    }
}

}  // namespace lockhaul
