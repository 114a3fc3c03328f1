/*
 * Turns a scene object's play and stop requests into voices of the current mixer and keeps their
 * ids. Play replaces the single voice in voice_, while PlayOneShot adds an entry to oneShots_.
 * LateUpdate drops finished entries and sends the volume on when it differs from appliedVolume_.
 * Disabling, destroying and the destructor all end in StopAllVoices.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_event_log.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

// The clip is held privately (clip()/SetClip), yet scene files set it like any other field.
struct AudioSourceFields {
    static constexpr auto clip = &AudioSource::clip_;
};

LOCKHAUL_COMPONENT(AudioSource, field("clip", AudioSourceFields::clip),
                   field("volume", &AudioSource::volume), field("loop", &AudioSource::loop),
                   field("playOnAwake", &AudioSource::playOnAwake),
                   field("mute", &AudioSource::mute), field("pitch", &AudioSource::pitch),
                   operation("Play", &AudioSource::Play), operation("Stop", &AudioSource::Stop));

AudioSource::~AudioSource() {
    StopAllVoices();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) {
        return;
    }
    clip_ = std::move(clip);
    if (voice_ != 0) {
        AudioMixer::Current().Stop(voice_);
        voice_ = 0;
    }
}

void AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) {
        return;
    }
    // Called for its effect alone, as the result is unused: AudioSystem calls the mixer's Update
    // each frame, without which a voice of the silent mixer would never reach its end.
    Engine::Current().Subsystem<AudioSystem>();
    AudioMixer& mixer = AudioMixer::Current();
    if (voice_ != 0) {
        mixer.Stop(voice_);
    }
    appliedVolume_ = EffectiveVolume();
    voice_ = mixer.Play(clip_, appliedVolume_, pitch, loop);
    // Logged even when the mixer returned 0: the log tells what was asked, not what sounded.
    AudioEventLog::Record("play " + gameObject().Path() + " " + clip_->assetName());
}

void AudioSource::Stop() {
    if (voice_ != 0) {
        AudioMixer::Current().Stop(voice_);
        voice_ = 0;
    }
    AudioEventLog::Record("stop " + gameObject().Path());
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) {
        return;
    }
    Engine::Current().Subsystem<AudioSystem>();
    // NaN is tested apart because it is not less than 0. Scales above 1 pass; the mixer clamps the
    // product, so volume 0.5 at scale 3 gives 1.5 and plays at 1.
    if (std::isnan(volumeScale) || volumeScale < 0) {
        volumeScale = 0;
    }
    appliedVolume_ = EffectiveVolume();
    const VoiceId voice =
        AudioMixer::Current().Play(clip, appliedVolume_ * volumeScale, pitch, false);
    if (voice != 0) {
        oneShots_.push_back({voice, volumeScale});
    }
    AudioEventLog::Record("oneshot " + gameObject().Path() + " " + clip->assetName());
}

// voice_ keeps its id after a clip runs out by itself, so a nonzero id alone does not mean sound;
// the mixer has to be asked.
bool AudioSource::isPlaying() const {
    return voice_ != 0 && AudioMixer::Current().IsPlaying(voice_);
}

// Finished entries stay in oneShots_ until the next LateUpdate, so the list's size could be too
// high.
int AudioSource::oneShotCount() const {
    const AudioMixer& mixer = AudioMixer::Current();
    return static_cast<int>(
        std::count_if(oneShots_.begin(), oneShots_.end(),
                      [&](const OneShot& shot) { return mixer.IsPlaying(shot.voice); }));
}

void AudioSource::Awake() {
    Engine::Current().Subsystem<AudioSystem>();
}

void AudioSource::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::LateUpdate() {
    AudioMixer& mixer = AudioMixer::Current();
    // Pruned ahead of the early return below; otherwise finished entries would pile up while the
    // volume stays the same.
    std::erase_if(oneShots_, [&](const OneShot& shot) { return !mixer.IsPlaying(shot.voice); });
    const float effective = EffectiveVolume();
    if (effective == appliedVolume_) {
        return;
    }
    appliedVolume_ = effective;
    if (voice_ != 0) {
        mixer.SetVolume(voice_, effective);
    }
    for (const OneShot& shot : oneShots_) {
        // Each shot keeps its own scale: source volume 0.5 and scale 0.4 give 0.2.
        mixer.SetVolume(shot.voice, effective * shot.volumeScale);
    }
}

void AudioSource::OnDisable() {
    StopAllVoices();
}

void AudioSource::OnDestroy() {
    StopAllVoices();
}

float AudioSource::EffectiveVolume() const {
    return mute ? 0.0f : AudioMixer::ClampVolume(volume);
}

// Can be called repeatedly: the first call clears the ids, and later ones return before
// AudioMixer::Current, which would make a mixer if there were none. Nothing goes to AudioEventLog,
// as no script asked for a stop.
void AudioSource::StopAllVoices() {
    if (voice_ == 0 && oneShots_.empty()) {
        return;
    }
    AudioMixer& mixer = AudioMixer::Current();
    if (voice_ != 0) {
        mixer.Stop(voice_);
        voice_ = 0;
    }
    for (const OneShot& shot : oneShots_) {
        mixer.Stop(shot.voice);
    }
    oneShots_.clear();
}

}  // namespace lockhaul
