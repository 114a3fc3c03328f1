/*
 * Holds the process's one current mixer in a function-local static and swaps it on request.
 * Current fills an empty slot with a silent mixer, so callers get a reference without a null
 * check. SetCurrent, which UseNull and UseSdl go through, destroys the mixer it replaces, so a
 * reference taken from Current must not be kept across a switch.
 */
#include "platform/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/null_audio_mixer.hpp"
#include "platform/audio/sdl_audio_mixer.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

std::unique_ptr<AudioMixer>& CurrentMixer() {
    static std::unique_ptr<AudioMixer> mixer;
    return mixer;
}

}  // namespace

AudioMixer& AudioMixer::Current() {
    std::unique_ptr<AudioMixer>& mixer = CurrentMixer();
    if (!mixer) {
        mixer = std::make_unique<NullAudioMixer>();
    }
    return *mixer;
}

void AudioMixer::SetCurrent(std::unique_ptr<AudioMixer> mixer) {
    // The old mixer goes first, so that an SDL device is closed before another one opens.
    CurrentMixer().reset();
    CurrentMixer() = mixer ? std::move(mixer) : std::make_unique<NullAudioMixer>();
}

void AudioMixer::UseNull() {
    SetCurrent(std::make_unique<NullAudioMixer>());
}

bool AudioMixer::UseSdl() {
    // Open runs before SetCurrent could release the old mixer, so it is released here.
    CurrentMixer().reset();
    std::string error;
    std::unique_ptr<SdlAudioMixer> mixer = SdlAudioMixer::Open(error);
    if (!mixer) {
        Log::Error("Audio device cannot be opened (" + error + "); playing without sound");
        UseNull();
        return false;
    }
    SetCurrent(std::move(mixer));
    return true;
}

float AudioMixer::ClampVolume(float volume) {
    // NaN needs its own test: it compares false with both bounds, so std::clamp would hand it
    // back.
    if (std::isnan(volume)) {
        return 0.0f;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::ClampPitch(float pitch) {
    if (std::isnan(pitch)) {
        return 1.0f;
    }
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

// The increment comes first, so ids start at 1 and never collide with 0, "no voice".
VoiceId AudioMixer::NextVoiceId() {
    static VoiceId next = 0;
    return ++next;
}

}  // namespace lockhaul
