#include "platform/audio/ogg_decoder.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

// Debian's libstb-dev ships stb_vorbis as a single header holding the implementation too; it is
// compiled here, in this file only, without its file-reading helpers.
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace lockhaul {
namespace {

constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
// Decoded sound is kept in memory; longer streams than this are refused rather than allocated.
constexpr unsigned kMaxFrames = 30u * 60u * kMaxSampleRate;
constexpr size_t kFirstArenaBytes = 256u * 1024u;
constexpr size_t kMaxArenaBytes = 32u * 1024u * 1024u;

std::string DescribeError(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "needs more than " + std::to_string(kMaxArenaBytes >> 20) + " MiB to decode";
        case VORBIS_feature_not_supported:
            return "uses a Vorbis feature that is not supported (floor type 0)";
        case VORBIS_too_many_channels:
            return "has too many channels";
        case VORBIS_unexpected_eof:
        case VORBIS_cant_find_last_page:
            return "ends early (the file is truncated)";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page:
            return "is not an Ogg Vorbis stream";
        default:
            return "is a damaged Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
    }
}

uint32_t ReadLe32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The stream's second packet, the Vorbis comment header, put together from the Ogg pages; false
// when the pages end or break before it is whole.
bool CommentPacket(std::string_view bytes, std::string& packet) {
    int index = 0;
    size_t page = 0;
    while (page + 27 <= bytes.size() && bytes.substr(page, 4) == "OggS") {
        const size_t segments = static_cast<unsigned char>(bytes[page + 26]);
        size_t data = page + 27 + segments;
        if (data > bytes.size()) {
            return false;
        }
        for (size_t i = 0; i < segments; ++i) {
            const size_t length = static_cast<unsigned char>(bytes[page + 27 + i]);
            if (data + length > bytes.size()) {
                return false;
            }
            if (index == 1) {
                packet.append(bytes.substr(data, length));
            }
            data += length;
            if (length < 255 && index++ == 1) {
                return true;
            }
        }
        page = data;
    }
    return false;
}

// stb_vorbis trusts the comment header's lengths: a count or a length beyond the packet makes it
// read outside its buffers or, when the count's allocation fails, follow a null list while it
// cleans up. So every length is checked against the packet before stb_vorbis sees the stream.
bool CommentHeaderFits(std::string_view packet) {
    if (packet.size() < 7 || packet[0] != 3 || packet.substr(1, 6) != "vorbis") {
        return false;
    }
    size_t at = 7;
    auto take = [&](uint32_t& value) {
        if (packet.size() - at < 4) {
            return false;
        }
        value = ReadLe32(packet, at);
        at += 4;
        return true;
    };
    uint32_t vendorBytes = 0;
    if (!take(vendorBytes) || vendorBytes > packet.size() - at) {
        return false;
    }
    at += vendorBytes;
    uint32_t comments = 0;
    if (!take(comments) || comments > (packet.size() - at) / 4) {
        return false;
    }
    for (uint32_t i = 0; i < comments; ++i) {
        uint32_t commentBytes = 0;
        if (!take(commentBytes) || commentBytes > packet.size() - at) {
            return false;
        }
        at += commentBytes;
    }
    return true;
}

struct VorbisCloser {
    void operator()(stb_vorbis* vorbis) const { stb_vorbis_close(vorbis); }
};

}  // namespace

bool OggDecoder::Decode(std::string_view bytes, const std::string& fileLabel, PcmSamples& out,
                        std::string& error) {
    auto fail = [&](const std::string& problem) {
        error = "'" + fileLabel + "' " + problem;
        return false;
    };
    if (bytes.size() < 4 || bytes.substr(0, 4) != "OggS") {
        return fail("is not an Ogg Vorbis stream");
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        return fail("is too large to decode");
    }
    std::string comments;
    if (!CommentPacket(bytes, comments) || !CommentHeaderFits(comments)) {
        return fail("has a damaged comment header");
    }
    // The decoder works inside a buffer we own: it then allocates nothing itself, so an open that
    // fails half-way (which would leak its scratch memory) leaves nothing behind. The buffer
    // grows until the stream's code books fit; the first is large enough for the comments
    // (a list entry of 8 bytes for each 4-byte length), whose allocation must never fail.
    std::vector<char> arena;
    std::unique_ptr<stb_vorbis, VorbisCloser> vorbis;
    int code = 0;
    for (size_t arenaBytes = std::max(kFirstArenaBytes, 4 * comments.size()); !vorbis;
         arenaBytes *= 2) {
        arena.assign(arenaBytes, 0);
        const stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        vorbis.reset(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &code, &alloc));
        if (!vorbis && (code != VORBIS_outofmem || arenaBytes >= kMaxArenaBytes)) {
            return fail(DescribeError(code));
        }
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    if (info.channels != 1 && info.channels != 2) {
        return fail("has " + std::to_string(info.channels) +
                    " channels; only mono and stereo are supported");
    }
    const int sampleRate = static_cast<int>(info.sample_rate);
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        return fail("has a sample rate of " + std::to_string(info.sample_rate) + " Hz; " +
                    std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) +
                    " Hz are supported");
    }

    // A whole stream ends with a page marked last, whose position is the stream's length; a file
    // cut short has no such page, or decodes to less than it says.
    const unsigned expectedFrames = stb_vorbis_stream_length_in_samples(vorbis.get());
    if (const int lengthError = stb_vorbis_get_error(vorbis.get());
        lengthError != VORBIS__no_error) {
        return fail(DescribeError(lengthError));
    }

    PcmSamples pcm;
    pcm.channels = info.channels;
    pcm.sampleRate = sampleRate;
    constexpr int kBlockFrames = 4096;
    short block[kBlockFrames * 2];
    for (;;) {
        const int frames = stb_vorbis_get_samples_short_interleaved(
            vorbis.get(), info.channels, block, kBlockFrames * info.channels);
        if (frames <= 0) {
            break;
        }
        pcm.samples.insert(pcm.samples.end(), block, block + frames * info.channels);
        if (pcm.frameCount() > kMaxFrames) {
            return fail("is longer than 30 minutes");
        }
    }
    const int lastError = stb_vorbis_get_error(vorbis.get());
    if (lastError != VORBIS__no_error && lastError != VORBIS_need_more_data) {
        return fail(DescribeError(lastError));
    }
    if (pcm.samples.empty()) {
        return fail("has no samples");
    }
    if (pcm.frameCount() < expectedFrames) {
        return fail(DescribeError(VORBIS_unexpected_eof));
    }
    out = std::move(pcm);
    return true;
}

}  // namespace lockhaul
