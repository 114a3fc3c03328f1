#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// Pending named calls (Invoke, InvokeRepeating), ordered by due game time. A min-heap, so a
/// frame with nothing due costs one comparison however many calls wait.
class InvokeQueue {
public:
    /// Schedules `operation` on `target` at game time `due`; `period` > 0 repeats it, 0 repeats
    /// it once a frame, < 0 runs it once.
    void Schedule(Component& target, std::string_view operation, double due, double period);
    /// Cancels the pending calls of `operation` on `target` (every call when empty).
    void Cancel(const Component& target, std::string_view operation);
    bool IsPending(const Component& target, std::string_view operation) const;
    /// Runs every call due at game time `now`, oldest due first; calls of dead components are
    /// dropped. `frame` keeps once-a-frame calls to once a frame.
    void RunDue(double now, long long frame);
    size_t size() const { return heap_.size(); }
    void Clear() { heap_.clear(); }

private:
    struct Entry {
        double due;
        uint64_t sequence;
        Ref<Component> target;
        const Component* targetAddress;
        std::string operation;
        double period;
        long long lastFrame;
        bool cancelled;
    };
    static bool Later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
    void Push(Entry entry);
    std::vector<Entry> heap_;
    uint64_t nextSequence_ = 1;
};

}  // namespace lockhaul
