#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/ref.hpp"
#include "platform/physics/contact_pair.hpp"

namespace lockhaul {

class GameObject;

/// Tells components of their contacts. After each step it takes the step's touching pairs and
/// calls the hooks: Exit for pairs that no longer touch, then Enter for new ones, then Stay for
/// the others, each in pair order, every side A before B. OnTrigger* when either collider is a
/// trigger, else OnCollision*. Every enabled component of a side's collider object and of its
/// Rigidbody's object hears them, with the other side's collider.
///
/// A departure (a collider hidden, disabled or destroyed, even from inside a hook) ends its pairs
/// at once: the staying side hears Exit before Depart returns, while the leaving collider still
/// exists; the leaving side's objects that are still active hear theirs at the next step.
/// A pair ended this way is never told of again, and nothing more is said of an object a hook
/// removed. Hooks may add or remove colliders; pairs only form at the next step.
///
/// Not re-entrant in Deliver: a hook must not step the world.
class ContactDispatcher {
public:
    ContactDispatcher() = default;
    ContactDispatcher(const ContactDispatcher&) = delete;
    ContactDispatcher& operator=(const ContactDispatcher&) = delete;

    /// Takes the pairs touching after a step (sorted by (a, b), each once; left empty and ready
    /// for reuse) and calls the hooks.
    void Deliver(std::vector<ContactPair>& touching);

    /// Ends every pair of the colliders `ids` (see above). `between` runs after the pairs are
    /// ended and before any hook hears of it, so the caller can finish its bookkeeping first (a
    /// hook may destroy anything). With `notify` false nobody hears anything (shutdown).
    template <class Between>
    void Depart(std::span<const uint64_t> ids, bool notify, Between&& between) {
        EndPairsOf(ids, notify);
        std::forward<Between>(between)();
        TellDeparted();
    }

    /// Pairs touching now (not counting ones a departure ended).
    size_t touchingCount() const;

private:
    enum class Phase { Enter, Stay, Exit };

    // An ended pair's Exit with the sides still to be told.
    struct Exit {
        ContactPair pair;
        bool pending[2] = {false, false};
    };
    // An Exit owed to a side that left, told at the next step if its objects are still active.
    struct LateExit {
        Ref<GameObject> receivers[2];
        ContactPair pair;
        int side = 0;
    };

    void EndPairsOf(std::span<const uint64_t> ids, bool notify);
    void TellDeparted();
    void DropEnded();
    void Merge(std::vector<ContactPair>& touching);
    void IndexBySide();
    bool Leaving(uint64_t id) const;
    void Split(const ContactPair& pair, const bool owed[2], bool notify, std::vector<Exit>& now);
    void TellExits(size_t level);
    void Tell(const ContactPair& pair, Phase phase, int side);
    void CallOn(GameObject& receiver, const ContactPair& pair, Phase phase, int side,
                uint64_t checked);

    std::vector<ContactPair> pairs_;  // touching now, sorted; ended ones stay until the next step
    size_t endedCount_ = 0;
    // (collider id, slot in pairs_) for both sides of every pair, sorted; built when a departure
    // first needs it after a step, so that a departure finds its pairs without a scan.
    std::vector<std::pair<uint64_t, uint32_t>> bySide_;
    bool bySideStale_ = true;
    // Exits being told, outermost first: [0] the step's own, then one list per departure whose
    // hooks are running. A departure inside a hook stops these owing an Exit to the leaving side.
    std::vector<std::vector<Exit>> levels_{1};
    size_t depth_ = 0;                // levels_[1..depth_] are departures being told
    bool stepExitsInFlight_ = false;  // levels_[0] is being told
    std::vector<LateExit> late_;
    std::vector<LateExit> lateNow_;  // the ones told at this step, kept for their capacity
    std::vector<uint64_t> leaving_;  // the departing ids, sorted
    std::vector<uint32_t> endedSlots_;
    bool delivering_ = false;
    // Bumped whenever a departure ends pairs: while it stays the same, every pair and handle a
    // hook call checked before is still good.
    uint64_t changes_ = 0;
};

}  // namespace lockhaul
