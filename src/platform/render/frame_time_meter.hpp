#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/render/render_stats.hpp"

namespace lockhaul {

/// Measured frame times (wall clock, seconds from one frame's start to the next) and what each
/// frame drew, over the last kCapacity frames, without allocating: a moving average for the
/// developer overlay, and for a bench the median and 1 % low frame rates and the mean counts
/// since the last Reset.
class FrameTimeMeter {
public:
    struct Summary {
        int frames = 0;
        double medianFps = 0;
        double lowFps = 0;  // the rate of the slowest 1 % of frames (99th percentile time)
        double meanDrawCalls = 0;
        double meanShadowDrawCalls = 0;
        double meanUiDrawCalls = 0;
        double meanTriangles = 0;
        double meanShadowTriangles = 0;
        double meanStateChanges = 0;
        // CPU time of the thread that runs the frame (the game and the GL driver's vertex work
        // and binning; software GL shades the pixels on threads of its own), mean milliseconds.
        double meanThreadMs = 0;
        // CPU time of all the process's threads, mean milliseconds: the whole frame's work,
        // whatever the number of cores it was spread over.
        double meanProcessMs = 0;
        int maxDrawCalls = 0;
        int64_t maxGpuBytes = 0;
    };

    /// Records one frame that took `seconds` of wall time (a time that is not finite and
    /// positive is ignored), `threadSeconds` of CPU time on the frame's own thread and
    /// `processSeconds` on all threads (0 when not known; not finite or negative counts as 0),
    /// and drew `stats`.
    void Record(double seconds, const RenderStats& stats, double threadSeconds = 0,
                double processSeconds = 0);
    /// Forgets the frames recorded so far (the moving average too).
    void Reset();
    /// The mean frame time of the last kAverageFrames frames (0 before the first).
    double averageSeconds() const;
    /// The last frame's counts.
    const RenderStats& last() const { return last_; }
    /// The figures over the recorded frames (the last kCapacity of them).
    Summary Summarise() const;

    static constexpr size_t kCapacity = 4096;
    static constexpr size_t kAverageFrames = 30;

private:
    struct Frame {
        float seconds;
        float threadSeconds;
        float processSeconds;
        int drawCalls;
        int shadowDrawCalls;
        int uiDrawCalls;
        int stateChanges;
        int64_t triangles;
        int64_t shadowTriangles;
    };
    std::array<Frame, kCapacity> frames_{};
    size_t next_ = 0;
    size_t count_ = 0;
    int64_t maxGpuBytes_ = 0;
    RenderStats last_;
};

}  // namespace lockhaul
