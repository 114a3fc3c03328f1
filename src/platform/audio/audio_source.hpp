#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/engine/component.hpp"

namespace lockhaul {

/// Plays clips from a scene object through the current mixer. It has one main voice (Play/Stop,
/// the music of a music source) and any number of one-shot voices (PlayOneShot) that overlap and
/// end on their own. Sound runs on real time: a time scale of 0 (a paused game) neither stops nor
/// stretches it. Each Play, PlayOneShot and Stop it carries out is recorded for the driver's
/// `audio` command (AudioEventLog).
///
/// Fields (scene data): "clip", "volume" (0..1), "loop", "playOnAwake" (plays the clip whenever
/// the source is enabled on an active object, as engines usually do; on by default), "mute"
/// (voices go on silently), "pitch" (speed factor, 0.1..3, read when a voice starts). Volume and
/// mute changes reach the sounding voices at the end of the frame (LateUpdate).
class AudioSource : public Component {
public:
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float pitch = 1.0f;

    ~AudioSource() override;

    /// The clip that Play starts.
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Sets the clip Play starts. Switching to a different clip silences the main voice, which
    /// was playing the old one (not recorded as a stop); the same clip changes nothing.
    void SetClip(std::shared_ptr<AudioClip> clip);

    /// Starts the clip from its beginning on the main voice, cutting off what it was playing
    /// (also the same clip). Recorded as `play`. Without a clip, or on a disabled source or a
    /// hidden object, nothing happens and nothing is recorded.
    void Play();
    /// Silences the main voice; one-shot voices sound on. Every call is recorded as `stop`, also
    /// when nothing was playing, so a script sees each request.
    void Stop();
    /// Plays `clip` once more on a voice of its own at `volumeScale` (negative: 0) times the
    /// source's volume, overlapping whatever sounds; the source's clip is not changed. Recorded
    /// as `oneshot`.
    /// A null clip, a disabled source or a hidden object plays and records nothing.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    /// Whether the main voice is sounding (one-shots do not count). A non-looping clip ends
    /// after its length (divided by pitch) of real time.
    bool isPlaying() const;
    /// One-shot voices still sounding.
    int oneShotCount() const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    /// Disabling the source or hiding its object silences all its voices, one-shots included.
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct AudioSourceFields;
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };

    float EffectiveVolume() const;
    void StopAllVoices();

    std::shared_ptr<AudioClip> clip_;
    VoiceId voice_ = 0;
    std::vector<OneShot> oneShots_;
    float appliedVolume_ = 1.0f;
};

}  // namespace lockhaul
