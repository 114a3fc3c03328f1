/*
 * Keeps recent frames in a fixed ring and turns them into averages and percentiles on request.
 * Record overwrites the oldest slot once the ring is full; averageSeconds walks back from the
 * newest slot, while Summarise reads the filled slots in storage order, since neither means nor
 * sorted times depend on it. Both rely on next_ and count_, which Reset sets back to zero.
 */
#include "platform/render/frame_time_meter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lockhaul {

void FrameTimeMeter::Record(double seconds, const RenderStats& stats, double threadSeconds,
                            double processSeconds) {
    // A rejected frame leaves last_ and the GPU peak untouched too.
    if (!std::isfinite(seconds) || seconds <= 0) {
        return;
    }
    const auto cpu = [](double s) {
        return static_cast<float>(std::isfinite(s) ? std::max(s, 0.0) : 0);
    };
    // The values are positional and must follow the order of Frame's members; several share a
    // type, so a swap would still compile.
    frames_[next_] = {
        static_cast<float>(seconds), cpu(threadSeconds), cpu(processSeconds), stats.drawCalls,
        stats.shadowDrawCalls,       stats.uiDrawCalls,  stats.stateChanges,  stats.triangles,
        stats.shadowTriangles};
    next_ = (next_ + 1) % kCapacity;
    count_ = std::min(count_ + 1, kCapacity);
    // This peak covers every accepted frame since Reset, even those the ring has overwritten.
    maxGpuBytes_ = std::max(maxGpuBytes_, stats.gpuBytes);
    last_ = stats;
}

void FrameTimeMeter::Reset() {
    next_ = 0;
    count_ = 0;
    maxGpuBytes_ = 0;
    last_ = {};
}

double FrameTimeMeter::averageSeconds() const {
    const size_t n = std::min(count_, kAverageFrames);
    if (n == 0) {
        return 0;
    }
    double sum = 0;
    for (size_t i = 1; i <= n; ++i) {
        // kCapacity is added before subtracting because the indices are unsigned: with next_ 0 and
        // i 1 this reads slot 4095.
        sum += frames_[(next_ + kCapacity - i) % kCapacity].seconds;
    }
    return sum / static_cast<double>(n);
}

FrameTimeMeter::Summary FrameTimeMeter::Summarise() const {
    Summary summary;
    summary.frames = static_cast<int>(count_);
    if (count_ == 0) {
        return summary;
    }
    std::vector<float> times;
    times.reserve(count_);
    double drawCalls = 0, shadowDrawCalls = 0, uiDrawCalls = 0, triangles = 0, stateChanges = 0;
    double shadowTriangles = 0;
    double threadSeconds = 0, processSeconds = 0;
    for (size_t i = 0; i < count_; ++i) {
        const Frame& f = frames_[i];
        times.push_back(f.seconds);
        drawCalls += f.drawCalls;
        shadowDrawCalls += f.shadowDrawCalls;
        uiDrawCalls += f.uiDrawCalls;
        triangles += static_cast<double>(f.triangles);
        shadowTriangles += static_cast<double>(f.shadowTriangles);
        stateChanges += f.stateChanges;
        threadSeconds += f.threadSeconds;
        processSeconds += f.processSeconds;
        summary.maxDrawCalls = std::max(summary.maxDrawCalls, f.drawCalls);
    }
    const double n = static_cast<double>(count_);
    summary.meanDrawCalls = drawCalls / n;
    summary.meanShadowDrawCalls = shadowDrawCalls / n;
    summary.meanUiDrawCalls = uiDrawCalls / n;
    summary.meanTriangles = triangles / n;
    summary.meanShadowTriangles = shadowTriangles / n;
    summary.meanStateChanges = stateChanges / n;
    summary.meanThreadMs = threadSeconds / n * 1000;
    summary.meanProcessMs = processSeconds / n * 1000;
    summary.maxGpuBytes = maxGpuBytes_;
    std::sort(times.begin(), times.end());
    // Nearest rank in the sorted times: with 100 frames, 0.5 gives index 50 and 0.99 gives
    // floor(98.51) = 98, the second slowest.
    const auto at = [&](double fraction) {
        const size_t index = std::min(
            times.size() - 1, static_cast<size_t>(std::floor(fraction * (times.size() - 1) + 0.5)));
        return static_cast<double>(times[index]);
    };
    summary.medianFps = 1.0 / at(0.5);
    summary.lowFps = 1.0 / at(0.99);
    return summary;
}

}  // namespace lockhaul
