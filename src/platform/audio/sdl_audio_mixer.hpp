#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/audio_mixer.hpp"

struct Mix_Chunk;

namespace lockhaul {

struct MixerLibrary;

/// The mixer of the windowed game, on SDL2_mixer (opened by the first Open: MixerLibrary). The
/// device runs 16-bit mono at the rate it offers (22.05 kHz asked, the format of our sounds). A
/// clip already in that format plays from its own samples at pitch 1; otherwise it is converted
/// once per pitch into that format by PcmResampler (pitch is applied as a change of the source
/// rate, so it shifts speed and tone together, as a tape would) and kept for the run; each voice
/// plays on a mixer channel of its own, a looping voice (music) repeating on its channel until
/// stopped. More channels are allocated when all are busy, up to kMaxChannels; beyond that a new
/// voice is refused, never taken from a sounding one.
class SdlAudioMixer : public AudioMixer {
public:
    /// Opens the default sound device (22.05 kHz mono requested); null with `error` set when it
    /// cannot open. SDL_AUDIODRIVER=dummy gives a silent device where there is no sound card.
    static std::unique_ptr<SdlAudioMixer> Open(std::string& error);
    ~SdlAudioMixer() override;
    SdlAudioMixer(const SdlAudioMixer&) = delete;
    SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

    VoiceId Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                 bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(double unscaledDeltaSeconds) override;
    int playingCount() const override;

    /// The device's frames per second and channel count, as opened.
    int deviceRate() const { return deviceRate_; }
    int deviceChannels() const { return deviceChannels_; }
    /// Bytes of one device frame (all channels).
    int deviceBytesPerFrame() const;
    /// Bytes of device-format sound prepared for `clip` at `pitch` (0 before its first play).
    size_t PreparedBytes(const AudioClip& clip, float pitch) const;
    /// Whether `clip` at `pitch` plays from the clip's own samples, with no converted copy.
    bool PlaysFromClip(const AudioClip& clip, float pitch) const;
    /// Mixer channels allocated so far.
    int channelCount() const { return static_cast<int>(channelVoice_.size()); }

    static constexpr int kStartChannels = 16;
    static constexpr int kMaxChannels = 256;

private:
    struct Prepared {
        std::shared_ptr<const AudioClip> clip;  // kept so the key's address (and samples) stay
        std::vector<int16_t> samples;           // converted sound (empty: the chunk reads the clip)
        size_t sampleCount = 0;                 // samples the chunk plays
        Mix_Chunk* chunk = nullptr;
    };
    using PreparedKey = std::pair<const AudioClip*, int>;  // clip, pitch in hundredths

    SdlAudioMixer(const MixerLibrary& mix, int rate, unsigned short format, int channels);
    static PreparedKey KeyOf(const AudioClip& clip, float pitch);
    Mix_Chunk* Prepare(const std::shared_ptr<const AudioClip>& clip, float pitch);
    int FreeChannel();
    int ChannelOf(VoiceId voice) const;

    const MixerLibrary& mix_;
    int deviceRate_;
    unsigned short deviceFormat_;
    int deviceChannels_;
    std::map<PreparedKey, Prepared> prepared_;
    std::vector<VoiceId> channelVoice_;  // the voice each channel was last given (0: none)
    std::unordered_map<VoiceId, int> voiceChannel_;
};

}  // namespace lockhaul
