/*
 * Turns an asset name, a file or raw samples into a shared AudioClip. LoadAsset resolves the name
 * and hands over to FromFile, which reads and decodes the bytes and passes the samples to FromPcm,
 * where the checks on their format are made. A failure at any stage returns null, with the reason
 * left in `error`.
 */
#include "platform/audio/audio_clip.hpp"

#include <fstream>
#include <system_error>

#include "platform/audio/ogg_decoder.hpp"
#include "platform/audio/wav_decoder.hpp"

namespace lockhaul {

std::shared_ptr<AudioClip> AudioClip::LoadAsset(std::string_view name, std::string& error) {
    const std::filesystem::path file = Assets::FindFile("audio", name, {".wav", ".ogg"}, error);
    if (file.empty()) {
        return nullptr;
    }
    return FromFile(file, error);
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file,
                                               std::string& error) {
    const std::string label = file.string();
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "'" + label + "' cannot be read: " + ec.message();
        return nullptr;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) {
        error = "'" + label + "' is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return nullptr;
    }
    // Read in one call: the splash loads its two music clips (2.4 MB) before its first frame,
    // and a character at a time that took ~3 ms of it.
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that failed to open also ends here, with the fail bit set but not end-of-file. A
    // short read sets both and is accepted.
    if (in.bad() || (!in && !in.eof())) {
        error = "'" + label + "' cannot be read";
        return nullptr;
    }
    bytes.resize(static_cast<size_t>(in.gcount()));  // a file cut short since its size was read

    PcmSamples pcm;
    const std::string extension = file.extension().string();
    bool decoded = false;
    // The match is exact and case-sensitive: ".WAV" is refused.
    if (extension == ".wav") {
        decoded = WavDecoder::Decode(bytes, label, pcm, error);
    } else if (extension == ".ogg") {
        decoded = OggDecoder::Decode(bytes, label, pcm, error);
    } else {
        error = "'" + label + "' is neither a .wav nor an .ogg file";
    }
    if (!decoded) {
        return nullptr;
    }
    return FromPcm(std::move(pcm), error);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(PcmSamples pcm, std::string& error) {
    if (pcm.channels != 1 && pcm.channels != 2) {
        error = "an audio clip needs 1 or 2 channels, not " + std::to_string(pcm.channels);
        return nullptr;
    }
    if (pcm.sampleRate <= 0) {
        error = "an audio clip needs a positive sample rate, not " + std::to_string(pcm.sampleRate);
        return nullptr;
    }
    // The channel check above keeps this divisor from being zero. Seven stereo samples leave a
    // remainder of 1 and are refused; an empty buffer passes.
    if (pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0) {
        error = "an audio clip's samples must fill whole frames of " +
                std::to_string(pcm.channels) + " channels";
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(pcm)));
}

}  // namespace lockhaul
