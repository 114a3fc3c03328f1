#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/run_recording.hpp"

namespace lockhaul {

/// Gives a recorded run back, frame by frame and step by step, and judges how its end compares.
class RunPlayer {
public:
    /// The end position may differ this much from the recorded one, metres.
    static constexpr float kEndTolerance = 0.01f;

    explicit RunPlayer(const RunRecording& run) : run_(run) {}

    /// Whether the recording has frame `frame` (from 0).
    bool HasFrame(std::uint32_t frame) const { return frame < run_.frames.size(); }
    const RunFrame& FrameAt(std::uint32_t frame) const { return run_.frames[frame]; }
    /// Calls `apply` for each event that takes effect before frame `frame`, in order, each once.
    template <class Apply>
    void EventsBefore(std::uint32_t frame, Apply&& apply) {
        while (nextEvent_ < run_.events.size() && run_.events[nextEvent_].frame <= frame) {
            apply(run_.events[nextEvent_++].kind);
        }
    }
    /// The control of the next fixed step; idle once the recording's steps are used up.
    TruckControl Step();
    std::int64_t steps() const { return steps_; }

    /// What differs between the recorded end and `actual`, empty when it is as recorded: the
    /// outcome, the time left, the frame of the result and the end position (within
    /// kEndTolerance). The body hash is compared apart (HashMatches).
    std::string Differences(const RunEnd& actual) const;
    bool HashMatches(const RunEnd& actual) const { return actual.truckHash == run_.end.truckHash; }

    const RunRecording& run() const { return run_; }

private:
    const RunRecording& run_;
    std::size_t nextEvent_ = 0;
    std::int64_t steps_ = 0;
};

}  // namespace lockhaul
