#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/pcm_samples.hpp"
#include "platform/engine/asset.hpp"

namespace lockhaul {

/// A sound loaded whole into memory: assets/audio/<name>.wav (8- or 16-bit PCM) or .ogg (Vorbis),
/// mono or stereo. Immutable once made, so mixers may share it across threads.
class AudioClip : public Asset {
public:
    /// The clip assets/audio/<name>.wav, else .ogg; null with `error` naming the file (or the
    /// refused name) when it is missing, unsafe or damaged.
    static std::shared_ptr<AudioClip> LoadAsset(std::string_view name, std::string& error);
    /// Decodes one file, choosing the decoder by its extension (.wav or .ogg); null with `error`
    /// naming the file when it cannot be read or decoded.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file,
                                               std::string& error);
    /// A clip over samples made in code (generated tones, tests); null with `error` set when the
    /// channel count is not 1 or 2, the rate is not positive, or the samples do not fill whole
    /// frames.
    static std::shared_ptr<AudioClip> FromPcm(PcmSamples pcm, std::string& error);

    /// Length in seconds at the clip's own sample rate.
    float length() const { return static_cast<float>(lengthSeconds()); }
    double lengthSeconds() const {
        return static_cast<double>(pcm_.frameCount()) / static_cast<double>(pcm_.sampleRate);
    }
    /// Samples per second per channel.
    int sampleRate() const { return pcm_.sampleRate; }
    /// 1 (mono) or 2 (stereo).
    int channels() const { return pcm_.channels; }
    /// Samples per channel.
    size_t frameCount() const { return pcm_.frameCount(); }
    /// The decoded 16-bit samples, interleaved by channel.
    const std::vector<int16_t>& samples() const { return pcm_.samples; }

    /// Files larger than this are refused before they are read.
    static constexpr uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

private:
    explicit AudioClip(PcmSamples pcm) : pcm_(std::move(pcm)) {}
    PcmSamples pcm_;
};

}  // namespace lockhaul
