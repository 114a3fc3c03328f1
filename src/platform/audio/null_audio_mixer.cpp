/*
 * Simulates playback by bookkeeping: voices_ holds the sounding voices, and being in that map is
 * what counts as playing. Play adds an entry with its length worked out, Update ages the entries
 * and removes those that are due, and Stop removes one early. Requests that take effect and
 * natural ends are queued in events_ until TakeEvents empties it.
 */
#include "platform/audio/null_audio_mixer.hpp"

#include <cmath>

#include "platform/audio/audio_clip.hpp"

namespace lockhaul {
namespace {

// Sums of frame steps drift by a few ulps; a voice due within this much has ended.
constexpr double kEndToleranceSeconds = 1e-9;

}  // namespace

VoiceId NullAudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                             bool loop) {
    if (!clip || clip->frameCount() == 0) {
        return 0;
    }
    Voice voice;
    voice.volume = ClampVolume(volume);
    voice.pitch = ClampPitch(pitch);
    voice.loop = loop;
    // Uses the clamped pitch, which is at least kMinPitch, so the division is never by zero: a 3 s
    // clip lasts 2 s at pitch 1.5.
    voice.durationSeconds = clip->lengthSeconds() / voice.pitch;
    // `clip` is empty after this move, so its length is read above and its name is taken from
    // voice.clip below.
    voice.clip = std::move(clip);
    const VoiceId id = NextVoiceId();
    Record({Event::Kind::Play, id, voice.clip->assetName(), voice.volume, voice.pitch, loop});
    voices_.emplace(id, std::move(voice));
    return id;
}

void NullAudioMixer::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    // Recorded before the erase, which destroys the entry the event is filled from.
    Record({Event::Kind::Stop, voice, it->second.clip->assetName(), it->second.volume,
            it->second.pitch, it->second.loop});
    voices_.erase(it);
}

void NullAudioMixer::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) {
        return;
    }
    it->second.volume = ClampVolume(volume);
    Record({Event::Kind::Volume, voice, it->second.clip->assetName(), it->second.volume,
            it->second.pitch, it->second.loop});
}

bool NullAudioMixer::IsPlaying(VoiceId voice) const {
    return voices_.count(voice) != 0;
}

void NullAudioMixer::Update(double unscaledDeltaSeconds) {
    // Written as a negation so that NaN is refused too; once added to elapsedSeconds it would stay
    // there, and the end test could never be true.
    if (!(unscaledDeltaSeconds > 0) || !std::isfinite(unscaledDeltaSeconds)) {
        return;
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        voice.elapsedSeconds += unscaledDeltaSeconds;
        if (voice.loop) {
            // Drops whole repeats: a 2 s loop at 1.5 s given a 3 s step reaches 4.5 s and wraps to
            // 0.5 s.
            voice.elapsedSeconds = std::fmod(voice.elapsedSeconds, voice.durationSeconds);
            ++it;
        } else if (voice.elapsedSeconds + kEndToleranceSeconds >= voice.durationSeconds) {
            Record({Event::Kind::End, it->first, voice.clip->assetName(), voice.volume, voice.pitch,
                    false});
            // erase returns the following entry, which is why the loop header has no step and the
            // other branches advance the iterator themselves.
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

// The pointer leads into voices_; map entries do not move when others come or go, so it holds
// until this voice is erased.
const NullAudioMixer::Voice* NullAudioMixer::Find(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

std::vector<NullAudioMixer::Event> NullAudioMixer::TakeEvents() {
    std::vector<Event> taken(events_.begin(), events_.end());
    events_.clear();
    return taken;
}

void NullAudioMixer::Record(Event event) {
    if (events_.size() >= kMaxEvents) {
        events_.pop_front();
    }
    events_.push_back(std::move(event));
}

}  // namespace lockhaul
