/*
 * Parses a RIFF/WAVE buffer into interleaved signed 16-bit samples. Decode checks the 12-byte file
 * header, walks the chunks for the first 'fmt ' and the first 'data' in either order, and has
 * ReadFormat validate the format. It then checks the data length against the frame size and
 * converts the samples. Problems are worded as the rest of a sentence, which Decode puts after the
 * file label. The result is built in a local and moved out at the end, so a failed call leaves the
 * caller's samples untouched.
 */
#include "platform/audio/wav_decoder.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace lockhaul {
namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatExtensible = 0xFFFE;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
// The tail of KSDATAFORMAT_SUBTYPE_PCM after its first two bytes (the format tag).
constexpr std::array<unsigned char, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Builds a little-endian number byte by byte, so neither alignment nor the host's byte order
// matters: bytes 0x22 0x56 give 0x5622, which is 22050. The caller must have checked that at +
// count lies within bytes, and count may be at most 4.
uint32_t ReadLe(std::string_view bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Going through unsigned char stops a byte of 0x80 or more from sign-extending over the
        // higher bits.
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// A chunk id for an error message: printable ASCII kept, anything else shown as '?'.
std::string PrintableId(std::string_view id) {
    std::string out;
    for (char c : id) {
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return out;
}

// What ReadFormat hands to Decode. A returned value has 1 or 2 channels, 8 or 16 bits and a rate
// within the two limits above.
struct Format {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};

// Checks a 'fmt ' chunk body; returns the format, or sets `problem`.
std::optional<Format> ReadFormat(std::string_view body, std::string& problem) {
    if (body.size() < 16) {
        problem = "has a 'fmt ' chunk of " + std::to_string(body.size()) +
                  " bytes; at least 16 are needed";
        return std::nullopt;
    }
    int tag = static_cast<int>(ReadLe(body, 0, 2));
    if (tag == kFormatExtensible) {
        // The sub-format GUID fills bytes 24 to 39, so a shorter body would be read past its end.
        if (body.size() < 40) {
            problem = "has an extensible 'fmt ' chunk of " + std::to_string(body.size()) +
                      " bytes; 40 are needed";
            return std::nullopt;
        }
        // The GUID's first two bytes replace the tag, so the PCM check below serves plain and
        // extensible headers alike.
        tag = static_cast<int>(ReadLe(body, 24, 2));
        if (std::memcmp(body.data() + 26, kPcmGuidTail.data(), kPcmGuidTail.size()) != 0) {
            problem = "uses an extensible sample format that is not integer PCM";
            return std::nullopt;
        }
    }
    if (tag != kFormatPcm) {
        problem =
            "uses sample format " + std::to_string(tag) + "; only integer PCM (1) is supported";
        return std::nullopt;
    }
    Format format;
    format.channels = static_cast<int>(ReadLe(body, 2, 2));
    format.sampleRate = static_cast<int>(ReadLe(body, 4, 4) & 0x7fffffffu);
    const int blockAlign = static_cast<int>(ReadLe(body, 12, 2));
    format.bitsPerSample = static_cast<int>(ReadLe(body, 14, 2));
    if (format.channels != 1 && format.channels != 2) {
        problem = "has " + std::to_string(format.channels) +
                  " channels; only mono and stereo are supported";
        return std::nullopt;
    }
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        problem = "has " + std::to_string(format.bitsPerSample) +
                  "-bit samples; only 8- and 16-bit are supported";
        return std::nullopt;
    }
    if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate) {
        problem = "has a sample rate of " + std::to_string(format.sampleRate) + " Hz; " +
                  std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) +
                  " Hz are supported";
        return std::nullopt;
    }
    // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes. Decode splits the data by this same size, so a
    // header that states another one is refused.
    const int frameBytes = format.channels * format.bitsPerSample / 8;
    if (blockAlign != frameBytes) {
        problem = "has a block align of " + std::to_string(blockAlign) + " where " +
                  std::to_string(frameBytes) + " was expected";
        return std::nullopt;
    }
    return format;
}

}  // namespace

bool WavDecoder::Decode(std::string_view bytes, const std::string& fileLabel, PcmSamples& out,
                        std::string& error) {
    auto fail = [&](const std::string& problem) {
        error = "'" + fileLabel + "' " + problem;
        return false;
    };
    if (bytes.size() < 12) {
        return fail("is too short to be a WAV file (" + std::to_string(bytes.size()) + " bytes)");
    }
    if (bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return fail("is not a RIFF/WAVE file");
    }

    std::optional<Format> format;
    std::optional<std::string_view> data;
    size_t at = 12;
    // The break below keeps at from passing the end, so this unsigned subtraction cannot wrap.
    // Fewer than 8 trailing bytes cannot hold a chunk header and are ignored.
    while (bytes.size() - at >= 8) {
        const std::string_view id = bytes.substr(at, 4);
        const uint32_t size = ReadLe(bytes, at + 4, 4);
        const size_t bodyAt = at + 8;
        // Comparing with the bytes left, instead of adding size to bodyAt, cannot overflow even
        // where size_t is 32 bits.
        if (size > bytes.size() - bodyAt) {
            return fail("has a '" + PrintableId(id) + "' chunk of " + std::to_string(size) +
                        " bytes that runs past the end of the file (" +
                        std::to_string(bytes.size() - bodyAt) + " bytes left)");
        }
        const std::string_view body = bytes.substr(bodyAt, size);
        // Later duplicates and chunks with other ids match neither branch and are stepped over by
        // their size.
        if (id == "fmt " && !format) {
            std::string problem;
            format = ReadFormat(body, problem);
            if (!format) {
                return fail(problem);
            }
        } else if (id == "data" && !data) {
            data = body;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        at = bodyAt + size + (size & 1u);
        // A 5-byte chunk advances by 6, so without its pad byte at the end of the file at lands
        // one past the size.
        if (at > bytes.size()) {
            break;
        }
    }
    if (!format) {
        return fail("has no 'fmt ' chunk");
    }
    if (!data) {
        return fail("has no 'data' chunk");
    }
    // ReadFormat limits both factors, so this is 1, 2 or 4 and the remainder below never divides
    // by zero.
    const size_t frameBytes = static_cast<size_t>(format->channels * format->bitsPerSample / 8);
    if (data->empty()) {
        return fail("has no samples");
    }
    if (data->size() % frameBytes != 0) {
        return fail("has a 'data' chunk of " + std::to_string(data->size()) +
                    " bytes, not a whole number of " + std::to_string(frameBytes) + "-byte frames");
    }

    PcmSamples pcm;
    pcm.channels = format->channels;
    pcm.sampleRate = format->sampleRate;
    if (format->bitsPerSample == 8) {
        pcm.samples.resize(data->size());
        for (size_t i = 0; i < data->size(); ++i) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            const int value = static_cast<unsigned char>((*data)[i]) - 128;
            pcm.samples[i] = static_cast<int16_t>(value * 256);
        }
    } else {
        pcm.samples.resize(data->size() / 2);
        for (size_t i = 0; i < pcm.samples.size(); ++i) {
            // The cast reads the 16 bits as signed, so 0xFFFF becomes -1.
            pcm.samples[i] = static_cast<int16_t>(ReadLe(*data, i * 2, 2));
        }
    }
    out = std::move(pcm);
    return true;
}

}  // namespace lockhaul
