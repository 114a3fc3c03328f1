/*
 * Drives coroutines across frames: a co_await stores what the routine waits for in its promise,
 * and RunDue compares that with the current frame and clocks and resumes the routines that are
 * due. Start runs the first step at once; later steps come from RunDue. Sweep destroys finished,
 * stopped and ownerless entries, but does nothing while a resume is in progress.
 */
#include "platform/engine/routine_runner.hpp"

#include <exception>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {

// Rethrows to learn the type, then logs and returns, so the coroutine goes on to its final suspend
// point; done() is then true and Sweep frees the frame.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = {RoutineWait::Kind::Frame, Time::frameCount(), 0};
    return {};
}

// The deadline is absolute: waiting 2.5 seconds at game time 10 stores until = 12.5.
std::suspend_always Routine::promise_type::await_transform(Seconds s) {
    wait = {RoutineWait::Kind::GameTime, 0, Time::time() + s.seconds};
    return {};
}

std::suspend_always Routine::promise_type::await_transform(RealtimeSeconds s) {
    wait = {RoutineWait::Kind::RealTime, 0, Time::realtimeSinceStartup() + s.seconds};
    return {};
}

RoutineRunner::~RoutineRunner() {
    Clear();
}

void RoutineRunner::Clear() {
    for (Entry& entry : entries_) {
        if (entry.handle) {
            entry.handle.destroy();
        }
    }
    entries_.clear();
}

void RoutineRunner::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return;
    }
    entries_.push_back({Ref<Component>(&owner), &owner, handle, false});
    Resume(entries_.back());
    Sweep();
}

void RoutineRunner::Resume(Entry& entry) {
    // `entry` may move when the routine starts another one; keep the handle, not the reference.
    Routine::Handle handle = entry.handle;
    ++running_;
    handle.resume();
    --running_;
}

void RoutineRunner::StopAll(const Component& owner) {
    for (Entry& entry : entries_) {
        if (entry.ownerAddress == &owner) {
            entry.stopped = true;
        }
    }
    // When called from inside a routine this sweep does nothing; the marked entries go in the
    // sweep that follows the outermost resume.
    Sweep();
}

void RoutineRunner::RunDue(long long frame, double gameTime, double realTime) {
    // The count is taken first, so routines started during this pass are not resumed again in it;
    // an index stays usable when entries_ reallocates.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.stopped || entry.handle.done()) {
            continue;
        }
        if (!entry.owner) {
            entry.stopped = true;
            continue;
        }
        const RoutineWait& wait = entry.handle.promise().wait;
        bool due = false;
        switch (wait.kind) {
            case RoutineWait::Kind::None:
                due = true;
                break;
            case RoutineWait::Kind::Frame:
                // A routine that waits in frame 7 stores 7 and becomes due in frame 8, not in a
                // second pass of frame 7.
                due = frame > wait.frame;
                break;
            case RoutineWait::Kind::GameTime:
                due = gameTime + 1e-9 >= wait.until;
                break;
            case RoutineWait::Kind::RealTime:
                due = realTime + 1e-9 >= wait.until;
                break;
        }
        if (due) {
            Resume(entry);
        }
    }
    Sweep();
}

void RoutineRunner::Sweep() {
    if (running_ > 0) {
        return;
    }
    std::erase_if(entries_, [](Entry& entry) {
        if (entry.stopped || entry.handle.done() || !entry.owner) {
            entry.handle.destroy();
            return true;
        }
        return false;
    });
}

}  // namespace lockhaul
