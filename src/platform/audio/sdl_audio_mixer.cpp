#include "platform/audio/sdl_audio_mixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/mixer_library.hpp"
#include "platform/audio/pcm_resampler.hpp"

namespace lockhaul {
namespace {

// The format our sounds are made in (assets/audio: 22.05 kHz mono), so a clip plays from its own
// samples with no converted copy; SDL converts the mix to the hardware in small buffers.
constexpr int kRequestedRate = 22050;
constexpr int kRequestedChannels = 1;
constexpr int kBufferFrames = 512;  // about 23 ms at that rate, as 1024 frames at 44.1 kHz

int MixVolume(float volume) {
    return static_cast<int>(std::lround(AudioMixer::ClampVolume(volume) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlAudioMixer> SdlAudioMixer::Open(std::string& error) {
    const MixerLibrary* mix = MixerLibrary::Open(error);
    if (!mix) {
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Format and channels are fixed (SDL adapts them to the hardware); only the rate may differ.
    if (mix->OpenAudioDevice(kRequestedRate, AUDIO_S16SYS, kRequestedChannels, kBufferFrames,
                             nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (mix->QuerySpec(&rate, &format, &channels) == 0) {
        error = SDL_GetError();
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (format != AUDIO_S16SYS || (channels != 1 && channels != 2) || rate <= 0) {
        error = "the device opened in an unexpected format";
        mix->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlAudioMixer>(new SdlAudioMixer(*mix, rate, format, channels));
}

SdlAudioMixer::SdlAudioMixer(const MixerLibrary& mix, int rate, unsigned short format, int channels)
    : mix_(mix), deviceRate_(rate), deviceFormat_(format), deviceChannels_(channels) {
    channelVoice_.assign(static_cast<size_t>(mix_.AllocateChannels(kStartChannels)), 0);
}

SdlAudioMixer::~SdlAudioMixer() {
    mix_.HaltChannel(-1);
    for (auto& [key, prepared] : prepared_) {
        // A chunk made by Mix_QuickLoad_RAW does not own its bytes; only the header is freed.
        mix_.FreeChunk(prepared.chunk);
    }
    prepared_.clear();
    mix_.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioMixer::deviceBytesPerFrame() const {
    return static_cast<int>(SDL_AUDIO_BITSIZE(deviceFormat_) / 8) * deviceChannels_;
}

SdlAudioMixer::PreparedKey SdlAudioMixer::KeyOf(const AudioClip& clip, float pitch) {
    return {&clip, static_cast<int>(std::lround(ClampPitch(pitch) * 100.0f))};
}

size_t SdlAudioMixer::PreparedBytes(const AudioClip& clip, float pitch) const {
    auto it = prepared_.find(KeyOf(clip, pitch));
    return it == prepared_.end() ? 0 : it->second.sampleCount * sizeof(int16_t);
}

bool SdlAudioMixer::PlaysFromClip(const AudioClip& clip, float pitch) const {
    auto it = prepared_.find(KeyOf(clip, pitch));
    return it != prepared_.end() && it->second.samples.empty();
}

Mix_Chunk* SdlAudioMixer::Prepare(const std::shared_ptr<const AudioClip>& clip, float pitch) {
    const PreparedKey key = KeyOf(*clip, pitch);
    if (auto it = prepared_.find(key); it != prepared_.end()) {
        return it->second.chunk;
    }
    Prepared prepared;
    const int16_t* samples = nullptr;
    if (key.second == 100 && clip->sampleRate() == deviceRate_ &&
        clip->channels() == deviceChannels_) {
        // Already in the device's format: the chunk reads the clip's own (immutable) samples.
        samples = clip->samples().data();
        prepared.sampleCount = clip->samples().size();
    } else {
        // Playing faster is the same as claiming the samples were recorded at a higher rate.
        prepared.samples = PcmResampler::Convert(clip->samples(), clip->channels(),
                                                 clip->sampleRate() * (key.second / 100.0),
                                                 deviceRate_, deviceChannels_);
        prepared.samples.shrink_to_fit();
        samples = prepared.samples.data();
        prepared.sampleCount = prepared.samples.size();
    }
    if (prepared.sampleCount == 0) {
        return nullptr;
    }
    // SDL_mixer only reads through the pointer; its interface is not const.
    prepared.chunk =
        mix_.QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples)),
                           static_cast<Uint32>(prepared.sampleCount * sizeof(int16_t)));
    if (!prepared.chunk) {
        return nullptr;
    }
    prepared.clip = clip;
    Mix_Chunk* chunk = prepared.chunk;
    prepared_.emplace(key, std::move(prepared));
    return chunk;
}

int SdlAudioMixer::FreeChannel() {
    for (size_t c = 0; c < channelVoice_.size(); ++c) {
        if (channelVoice_[c] == 0 || mix_.Playing(static_cast<int>(c)) == 0) {
            return static_cast<int>(c);
        }
    }
    const int had = static_cast<int>(channelVoice_.size());
    if (had >= kMaxChannels) {
        return -1;
    }
    const int now = mix_.AllocateChannels(std::min(had * 2, kMaxChannels));
    channelVoice_.resize(static_cast<size_t>(now), 0);
    return now > had ? had : -1;
}

int SdlAudioMixer::ChannelOf(VoiceId voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end() || channelVoice_[static_cast<size_t>(it->second)] != voice) {
        return -1;
    }
    return it->second;
}

VoiceId SdlAudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch,
                            bool loop) {
    if (!clip || clip->frameCount() == 0) {
        return 0;
    }
    Mix_Chunk* chunk = Prepare(clip, pitch);
    const int channel = chunk ? FreeChannel() : -1;
    if (channel < 0) {
        return 0;
    }
    // The volume is set before the channel starts, so no buffer sounds at the old level.
    mix_.Volume(channel, MixVolume(volume));
    if (mix_.PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        return 0;
    }
    const VoiceId voice = NextVoiceId();
    if (const VoiceId previous = channelVoice_[static_cast<size_t>(channel)]) {
        voiceChannel_.erase(previous);
    }
    channelVoice_[static_cast<size_t>(channel)] = voice;
    voiceChannel_[voice] = channel;
    return voice;
}

void SdlAudioMixer::Stop(VoiceId voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) {
        return;
    }
    mix_.HaltChannel(channel);
    channelVoice_[static_cast<size_t>(channel)] = 0;
    voiceChannel_.erase(voice);
}

void SdlAudioMixer::SetVolume(VoiceId voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) {
        mix_.Volume(channel, MixVolume(volume));
    }
}

bool SdlAudioMixer::IsPlaying(VoiceId voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && mix_.Playing(channel) != 0;
}

void SdlAudioMixer::Update(double) {
    // The device keeps its own time; here finished voices are only forgotten.
    for (auto it = voiceChannel_.begin(); it != voiceChannel_.end();) {
        const size_t channel = static_cast<size_t>(it->second);
        if (channelVoice_[channel] != it->first || mix_.Playing(it->second) == 0) {
            if (channelVoice_[channel] == it->first) {
                channelVoice_[channel] = 0;
            }
            it = voiceChannel_.erase(it);
        } else {
            ++it;
        }
    }
}

int SdlAudioMixer::playingCount() const {
    int count = 0;
    for (const auto& [voice, channel] : voiceChannel_) {
        if (mix_.Playing(channel) != 0 && channelVoice_[static_cast<size_t>(channel)] == voice) {
            ++count;
        }
    }
    return count;
}

}  // namespace lockhaul
