/*
 * Measures the real time between frames and hands it to the current mixer; starting from the
 * engine's clock, when there is one, keeps time before construction out of the first step.
 */
#include "platform/audio/audio_system.hpp"

#include "platform/audio/audio_mixer.hpp"
#include "platform/engine/engine.hpp"

namespace lockhaul {

AudioSystem::AudioSystem()
    : lastRealTime_(Engine::HasCurrent() ? Engine::Current().realTime() : 0.0) {}

void AudioSystem::FrameBegin() {
    const double now = Engine::Current().realTime();
    const double elapsed = now - lastRealTime_;
    lastRealTime_ = now;
    AudioMixer::Current().Update(elapsed);
}

}  // namespace lockhaul
