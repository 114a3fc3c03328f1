#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"

namespace lockhaul {

/// Owns the running routines and resumes each one when its wait is over.
class RoutineRunner {
public:
    ~RoutineRunner();
    /// Takes the routine and runs its first step at once.
    void Start(Component& owner, Routine routine);
    /// Stops every routine of `owner` (they are never resumed again).
    void StopAll(const Component& owner);
    /// Resumes every routine whose wait is over at this frame and these clocks.
    void RunDue(long long frame, double gameTime, double realTime);
    size_t size() const { return entries_.size(); }
    void Clear();

private:
    struct Entry {
        Ref<Component> owner;
        const Component* ownerAddress;
        Routine::Handle handle;
        bool stopped;
    };
    void Resume(Entry& entry);
    void Sweep();
    std::vector<Entry> entries_;
    int running_ = 0;  // nesting depth of resumes, so frames are never freed while they run
};

}  // namespace lockhaul
