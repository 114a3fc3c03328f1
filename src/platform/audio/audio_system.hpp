#pragma once

#include "platform/engine/engine_subsystem.hpp"

namespace lockhaul {

/// Moves the current mixer on once a frame, at the start of the frame, by the real seconds since
/// the previous frame: sound keeps real time whatever the time scale (and is not capped like a
/// frame's delta is after a stall). Made by the first audio source of an engine.
class AudioSystem : public EngineSubsystem {
public:
    AudioSystem();
    void FrameBegin() override;

private:
    double lastRealTime_ = 0;
};

}  // namespace lockhaul
