#pragma once

namespace lockhaul {

/// The current engine's clocks. Game time is real time scaled by the global time scale; the frame
/// step is capped at kMaxDeltaSeconds of real time so a stall does not make objects jump.
class Time {
public:
    /// Game seconds of this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    /// Real seconds of this frame, unscaled.
    static float unscaledDeltaTime();
    /// Game seconds since start.
    static double time();
    /// Real seconds since start (headless: frames × frame step).
    static double realtimeSinceStartup();
    /// Frames run so far.
    static long long frameCount();
    /// The global time scale, 1 by default. Negative values are refused (logged) and ignored.
    static float timeScale();
    static void SetTimeScale(float scale);
    /// Game seconds of one physics step (0.02).
    static float fixedDeltaTime();

    static constexpr double kMaxDeltaSeconds = 1.0 / 3.0;
    static constexpr double kFixedStepSeconds = 0.02;
};

}  // namespace lockhaul
