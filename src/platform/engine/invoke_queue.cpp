/*
 * Runs named operations on components at their due times, in the order of a heap with the earliest
 * call in front. Schedule adds entries, Cancel only marks them, and RunDue removes them, skipping
 * those that are cancelled or whose target is gone.
 */
#include "platform/engine/invoke_queue.hpp"

#include <algorithm>

#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Due times are sums of float periods; without a little slack a tick meant for this frame would
// slip to the next one.
constexpr double kDueSlackSeconds = 1e-7;

}  // namespace

void InvokeQueue::Push(Entry entry) {
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void InvokeQueue::Schedule(Component& target, std::string_view operation, double due,
                           double period) {
    Push({due, nextSequence_++, Ref<Component>(&target), &target, std::string(operation), period,
          -1, false});
}

void InvokeQueue::Cancel(const Component& target, std::string_view operation) {
    for (Entry& entry : heap_) {
        // The address alone is not enough: a new component may occupy a dead one's memory, so the
        // Ref must still lead to the same target.
        if (entry.targetAddress == &target && entry.target.Get() == &target &&
            (operation.empty() || entry.operation == operation)) {
            // Removing it here would break the heap order; it stays, and counts in size(), until
            // due.
            entry.cancelled = true;
        }
    }
}

bool InvokeQueue::IsPending(const Component& target, std::string_view operation) const {
    for (const Entry& entry : heap_) {
        if (!entry.cancelled && entry.targetAddress == &target && entry.target.Get() == &target &&
            (operation.empty() || entry.operation == operation)) {
            return true;
        }
    }
    return false;
}

void InvokeQueue::RunDue(double now, long long frame) {
    std::vector<Entry> again;
    while (!heap_.empty() && heap_.front().due <= now + kDueSlackSeconds) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Entry entry = std::move(heap_.back());
        heap_.pop_back();
        Component* target = entry.target.Get();
        if (entry.cancelled || !target) {
            continue;
        }
        if (entry.period == 0 && entry.lastFrame == frame) {
            again.push_back(std::move(entry));
            continue;
        }
        const TypeInfo* type = Registry::Find(typeid(*target));
        const OperationInfo* op = type ? type->FindOperation(entry.operation) : nullptr;
        if (entry.period >= 0) {
            // Re-queue before the call, so that the operation may cancel its own repetition.
            Entry next = entry;
            // Adding to the due time avoids drift and catches up: due 1.0 with period 0.5 runs at
            // 1.0, 1.5 and 2.0 when `now` is 2.1, then waits for 2.5.
            next.due = entry.period > 0 ? entry.due + entry.period : now;
            next.lastFrame = frame;
            next.sequence = nextSequence_++;
            if (entry.period > 0) {
                Push(std::move(next));
            } else {
                again.push_back(std::move(next));
            }
        }
        if (op) {
            Registry::SafeCall(*op, *target, std::monostate{});
        }
    }
    // Queued only after the loop, since entries already due would be popped again at once and the
    // loop would not end.
    for (Entry& entry : again) {
        Push(std::move(entry));
    }
}

}  // namespace lockhaul
