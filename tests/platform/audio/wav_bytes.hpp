#pragma once

// Builds WAV files byte by byte, so tests can write good and broken files of any shape.

#include <cstdint>
#include <string>
#include <vector>

namespace lockhaul::testing {

/// `count` little-endian bytes of `value`.
inline std::string Le(uint32_t value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xffu);
    }
    return out;
}

/// A RIFF chunk: id, size, body (no pad byte added).
inline std::string Chunk(const std::string& id, const std::string& body) {
    return id + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

struct WavFormat {
    int formatTag = 1;
    int channels = 1;
    int sampleRate = 8000;
    int bitsPerSample = 16;
};

/// A 16-byte 'fmt ' body with a consistent byte rate and block align.
inline std::string FmtBody(const WavFormat& format) {
    const uint32_t blockAlign = static_cast<uint32_t>(format.channels * format.bitsPerSample / 8);
    return Le(static_cast<uint32_t>(format.formatTag), 2) +
           Le(static_cast<uint32_t>(format.channels), 2) +
           Le(static_cast<uint32_t>(format.sampleRate), 4) +
           Le(static_cast<uint32_t>(format.sampleRate) * blockAlign, 4) + Le(blockAlign, 2) +
           Le(static_cast<uint32_t>(format.bitsPerSample), 2);
}

/// A RIFF/WAVE file holding the given chunks, with a correct RIFF size.
inline std::string Riff(const std::string& chunks) {
    return "RIFF" + Le(static_cast<uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

/// A plain WAV file: 'fmt ' then 'data'.
inline std::string MakeWav(const WavFormat& format, const std::string& data) {
    return Riff(Chunk("fmt ", FmtBody(format)) + Chunk("data", data));
}

/// 16-bit little-endian sample bytes.
inline std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string out;
    for (int16_t sample : samples) {
        out += Le(static_cast<uint16_t>(sample), 2);
    }
    return out;
}

/// A silent 16-bit mono WAV of `frames` frames at `sampleRate`.
inline std::string SilentWav(int frames, int sampleRate = 8000) {
    WavFormat format;
    format.sampleRate = sampleRate;
    return MakeWav(format, std::string(static_cast<size_t>(frames) * 2, '\0'));
}

}  // namespace lockhaul::testing
