#pragma once

namespace lockhaul {

class Engine;

/// Decides how much real time each frame covers, for a part that must keep a stretch of frames
/// exactly (a run being recorded) or give the same frames again (a recorded run played back).
/// The engine asks the one set with Engine::SetFrameClock at the start and end of each frame.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    /// At the start of a frame, before anything else runs: the real seconds this frame covers,
    /// given what the caller measured. The clock may also set the time scale here.
    virtual double BeginFrame(Engine& engine, double measuredSeconds) = 0;
    /// After the frame's Present, before its destroys and scene change.
    virtual void EndFrame(Engine& /*engine*/) {}
};

}  // namespace lockhaul
