#pragma once

#include <cstdint>
#include <memory>

namespace lockhaul {

class AudioClip;

/// A playing sound, as a mixer hands it out. Ids are unique for the whole run, across mixers;
/// 0 is "no voice".
using VoiceId = uint64_t;

/// Where voices sound: the SDL2_mixer device in a window, or the silent recording mixer when
/// headless. One mixer is current for the process; audio sources play through it. Every call
/// is made from the main thread.
class AudioMixer {
public:
    virtual ~AudioMixer() = default;

    /// Starts a voice playing `clip` from its beginning at `volume` (0..1, clamped) and `pitch`
    /// (speed factor, clamped to kMinPitch..kMaxPitch), repeating while `loop`. Returns 0 when
    /// the clip is null or empty or no voice can be had.
    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                         bool loop) = 0;
    /// Silences the voice at once; an unknown or finished voice is ignored.
    virtual void Stop(VoiceId voice) = 0;
    /// Changes a playing voice's volume (0..1, clamped); an unknown voice is ignored.
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// Whether the voice is still sounding (a non-looping voice ends after its clip's length).
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Once a frame, with the real seconds since the previous call (time scale not applied:
    /// sound runs on real time, also while the game is slowed or paused).
    virtual void Update(double unscaledDeltaSeconds) = 0;
    /// Voices currently sounding.
    virtual int playingCount() const = 0;

    /// The process-wide mixer; a NullAudioMixer until another is chosen.
    static AudioMixer& Current();
    /// Makes `mixer` current (null = a fresh NullAudioMixer). Voices of the previous mixer end.
    static void SetCurrent(std::unique_ptr<AudioMixer> mixer);
    /// Makes a fresh NullAudioMixer current (headless runs and tests start from silence).
    static void UseNull();
    /// Opens the sound device through SDL2_mixer and makes it current. When the device cannot
    /// open, writes an error line, makes a NullAudioMixer current and returns false.
    static bool UseSdl();

    /// Clamps a volume to 0..1 (NaN is 0).
    static float ClampVolume(float volume);
    /// Clamps a pitch to kMinPitch..kMaxPitch (NaN is 1).
    static float ClampPitch(float pitch);
    static constexpr float kMinPitch = 0.1f;
    static constexpr float kMaxPitch = 3.0f;

protected:
    /// A fresh id for a new voice.
    static VoiceId NextVoiceId();
};

}  // namespace lockhaul
