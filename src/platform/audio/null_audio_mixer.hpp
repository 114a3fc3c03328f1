#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.hpp"

namespace lockhaul {

/// The silent mixer of headless runs and tests. It makes no sound but keeps each voice alive for
/// exactly as long as it would sound: its clip's length divided by its pitch, counted on the real
/// seconds given to Update (looping voices until stopped). It records what it was asked to do.
class NullAudioMixer : public AudioMixer {
public:
    /// One voice as the mixer holds it.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        double elapsedSeconds = 0;   // real seconds played so far
        double durationSeconds = 0;  // clip length / pitch
    };
    /// One request the mixer received, or a voice reaching its end (End).
    struct Event {
        enum class Kind { Play, Stop, Volume, End };
        Kind kind = Kind::Play;
        VoiceId voice = 0;
        std::string clip;  // the clip's asset name ("" for clips made in code)
        float volume = 0;
        float pitch = 1;
        bool loop = false;
    };

    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                 bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(double unscaledDeltaSeconds) override;
    int playingCount() const override { return static_cast<int>(voices_.size()); }

    /// The playing voice `voice`, or null when it has ended or never existed.
    const Voice* Find(VoiceId voice) const;
    /// The events since the previous call, oldest first (at most kMaxEvents are kept: the game
    /// never takes them, only tests do, so they must not pile up over a long run).
    std::vector<Event> TakeEvents();

    static constexpr size_t kMaxEvents = 1000;

private:
    void Record(Event event);

    std::map<VoiceId, Voice> voices_;
    std::deque<Event> events_;
};

}  // namespace lockhaul
