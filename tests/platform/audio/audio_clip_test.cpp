/*
 * Checks how sound clips come into memory: by asset name through Assets::Load, from a path through
 * AudioClip::FromFile, and from raw samples through AudioClip::FromPcm. Most tests build a file in
 * memory, write it under a TempAssets root, load it, and compare either the decoded samples or the
 * start and a fragment of the error text. The good cases pin the sample layout (interleaved,
 * signed 16-bit), and tables of damaged WAV and Ogg bytes pin what is refused and with which
 * message. Loaded clips are cached by name, so the tests that read the real asset folder clear the
 * cache before and after.
 */
#include "platform/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/pcm_samples.hpp"
#include "platform/audio/wav_bytes.hpp"
#include "platform/engine/asset.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {
namespace {

using testing::Chunk;
using testing::FmtBody;
using testing::Le;
using testing::MakeWav;
using testing::Pcm16;
using testing::Riff;
using testing::WavFormat;

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened comes back as an empty string, not as a failure, so a caller that indexes the
// result has to check its size first.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the shipped sounds ----------------------------------------------------------------------

class AudioClipShipped : public ::testing::TestWithParam<const char*> {
protected:
    // The cache outlives a single test. Clearing it here makes the load below read the file
    // itself, and clearing it again in TearDown keeps these clips from answering a later test's
    // load of the same name.
    void SetUp() override { Assets::ClearCache(); }
    void TearDown() override { Assets::ClearCache(); }
};

TEST_P(AudioClipShipped, LoadsAsMono22050WithItsSamples) {
    const std::string name = GetParam();
    std::string error;
    std::shared_ptr<AudioClip> clip = Assets::Load<AudioClip>(name, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->assetName(), name);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->channels(), 1);

    // tools/synth_audio writes the canonical 44-byte header, then the 16-bit samples.
    const std::string bytes = ReadBytes(Assets::Root() / "audio" / (name + ".wav"));
    // Stops before the subtraction below: the sizes are unsigned, so 0 - 44 for an unreadable file
    // would wrap to a huge frame count.
    ASSERT_GT(bytes.size(), 44u);
    // One mono frame is one 16-bit sample, so a file of 1044 bytes holds (1044 - 44) / 2 = 500
    // frames.
    const size_t frames = (bytes.size() - 44) / 2;
    ASSERT_EQ(clip->frameCount(), frames);
    EXPECT_DOUBLE_EQ(clip->lengthSeconds(), static_cast<double>(frames) / 22050.0);
    // The first, an inner and the last frame are enough to catch a shifted start, a wrong stride
    // or a short read.
    for (size_t i : {size_t{0}, frames / 3, frames - 1}) {
        // The bytes pass through unsigned char because a plain char may be signed, and a low byte
        // of 0x80 or more would then smear ones over the high byte. Low 0x9C and high 0xFF give
        // 0xFF9C, which the cast to int16_t turns into -100.
        const auto lo = static_cast<unsigned char>(bytes[44 + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[45 + 2 * i]);
        EXPECT_EQ(clip->samples()[i], static_cast<int16_t>(lo | (hi << 8))) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, AudioClipShipped,
                         ::testing::Values("button_click", "typing_click", "mission_complete",
                                           "mission_failed", "main_menu_music", "gameplay_music"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return testing::NameFrom(param.param);
                         });

TEST(AudioClip, LoadIsCachedByName) {
    Assets::ClearCache();
    std::string error;
    // Both pointers stay alive until the comparison, so equal addresses mean one shared clip and
    // not a freed address used again.
    auto first = Assets::Load<AudioClip>("button_click", error);
    auto second = Assets::Load<AudioClip>("button_click", error);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    Assets::ClearCache();
}

// ---- decoding written files ------------------------------------------------------------------

TEST(AudioClip, DecodesSixteenBitStereoInterleaved) {
    testing::TempAssets assets;
    // The fields are, in order, sample format, channels, sample rate and bits per sample; the
    // tables further down fill them the same way.
    WavFormat format{1, 2, 11025, 16};
    // The values include both ends of the 16-bit range, so a lost sign or a clipped extreme would
    // show.
    assets.Write("audio/stereo.wav", MakeWav(format, Pcm16({100, -100, 32767, -32768, 0, 7})));
    std::string error;
    auto clip = Assets::Load<AudioClip>("stereo", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 11025);
    // Six samples over two channels make three frames. A frame count is per channel, while
    // samples() keeps all six values, left before right.
    EXPECT_EQ(clip->frameCount(), 3u);
    EXPECT_EQ(clip->samples(), (std::vector<int16_t>{100, -100, 32767, -32768, 0, 7}));
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 11025.0f);
}

TEST(AudioClip, DecodesEightBitUnsignedToSixteenBit) {
    testing::TempAssets assets;
    WavFormat format{1, 1, 8000, 8};
    // The explicit length is needed because the first byte is zero: built from the bare literal,
    // the string would end there and be empty.
    assets.Write("audio/low.wav", MakeWav(format, std::string("\x00\x80\xff\x40", 4)));
    std::string error;
    auto clip = Assets::Load<AudioClip>("low", error);
    ASSERT_TRUE(clip) << error;
    // Eight-bit samples are unsigned with 128 as silence, and each becomes (b - 128) * 256: 0
    // gives -32768, 128 gives 0, 255 gives 127 * 256 = 32512 and 64 gives -16384. Full scale
    // therefore ends at 32512, not at 32767.
    EXPECT_EQ(clip->samples(), (std::vector<int16_t>{-32768, 0, 32512, -16384}));
}

// The format body built here is 16 + 2 + 2 + 4 + 2 + 14 = 40 bytes, exactly the size that the
// ExtensibleTooShort row of BadWavs names as needed.
TEST(AudioClip, AcceptsExtensibleFormatAndSkipsOtherChunks) {
    testing::TempAssets assets;
    // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format, an odd-sized chunk with its pad byte before
    // the data, and a chunk after it.
    std::string fmt = FmtBody({0xFFFE, 1, 8000, 16}) + Le(22, 2) + Le(16, 2) + Le(4, 4) + Le(1, 2) +
                      std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    // Chunk adds no padding of its own, so the pad byte after the three bytes "abc" is appended by
    // hand. A reader that stepped by the bare chunk size would look for the "data" id one byte too
    // early and miss it.
    const std::string file = Riff(Chunk("fmt ", fmt) + Chunk("LIST", "abc") + '\0' +
                                  Chunk("data", Pcm16({5, 6})) + Chunk("cue ", "1234"));
    assets.Write("audio/ext.wav", file);
    std::string error;
    auto clip = Assets::Load<AudioClip>("ext", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), (std::vector<int16_t>{5, 6}));
}

TEST(AudioClip, PrefersWavOverOggOfTheSameName) {
    testing::TempAssets assets;
    // The two files can be told apart by the outcome: the WAV has 80 frames, while the .ogg holds
    // plain text that could not decode.
    assets.Write("audio/both.wav", testing::SilentWav(80));
    assets.Write("audio/both.ogg", "not looked at");
    std::string error;
    auto clip = Assets::Load<AudioClip>("both", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frameCount(), 80u);
}

// ---- malformed WAV files ---------------------------------------------------------------------

struct BadWav {
    // Becomes the end of the test's name, so it may hold only letters and digits and must differ
    // from row to row.
    const char* label;
    // A std::string, not a C string, because the file contents include zero bytes.
    std::string bytes;
    const char* expected;  // part of the error after the file name
};

// GoogleTest finds this overload through the namespace of BadWav, so it must stay beside the type.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const BadWav& c, std::ostream* out) {
    *out << c.label;
}

// Each row departs from a good mono 16-bit file in one respect and names the message that this
// must give.
std::vector<BadWav> BadWavs() {
    const WavFormat mono16{1, 1, 8000, 16};
    const std::string fmt = Chunk("fmt ", FmtBody(mono16));
    const std::string data = Chunk("data", Pcm16({1, 2, 3, 4}));
    // This file is 12 bytes of RIFF header, 8 + 16 of 'fmt ' and 8 + 8 of 'data', 52 in all. The
    // cuts below follow from that: 16 bytes end inside the first chunk header, 30 leave 10 of the
    // 16 format bytes, and dropping the last 3 leaves 5 of the 8 data bytes.
    const std::string good = Riff(fmt + data);
    // HugeChunkSize declares 0xFFFFFFF0 = 4294967280 bytes, a size that would wrap if added to a
    // position in 32 bits. PartialFrame has three 2-byte samples, 6 bytes, where a stereo frame
    // takes 4. In BinaryChunkId the unprintable id is shown as question marks, and the backslashes
    // in the expected text keep them from forming a trigraph.
    return {
        {"Empty", "", "is too short to be a WAV file (0 bytes)"},
        {"ElevenBytes", good.substr(0, 11), "is too short to be a WAV file (11 bytes)"},
        {"NotRiff", "RIFX" + good.substr(4), "is not a RIFF/WAVE file"},
        {"NotWave", good.substr(0, 8) + "AVI " + good.substr(12), "is not a RIFF/WAVE file"},
        {"TextFile", "this is not a sound file at all", "is not a RIFF/WAVE file"},
        {"HeaderOnly", good.substr(0, 12), "has no 'fmt ' chunk"},
        {"TruncatedInChunkHeader", good.substr(0, 16), "has no 'fmt ' chunk"},
        {"TruncatedFmt", good.substr(0, 30), "'fmt ' chunk of 16 bytes that runs past the end"},
        {"TruncatedData", good.substr(0, good.size() - 3),
         "'data' chunk of 8 bytes that runs past the end of the file (5 bytes left)"},
        {"HugeChunkSize", Riff(Chunk("fmt ", FmtBody(mono16)) + "data" + Le(0xFFFFFFF0u, 4) + "ab"),
         "'data' chunk of 4294967280 bytes that runs past the end"},
        {"BinaryChunkId", Riff(std::string("\x01\x02\x03\x04", 4) + Le(99, 4)),
         "'?\?\?\?' chunk of 99 bytes"},
        {"NoFmt", Riff(data), "has no 'fmt ' chunk"},
        {"NoData", Riff(fmt), "has no 'data' chunk"},
        {"ShortFmt", Riff(Chunk("fmt ", FmtBody(mono16).substr(0, 12)) + data),
         "has a 'fmt ' chunk of 12 bytes; at least 16 are needed"},
        {"FloatSamples", MakeWav({3, 1, 8000, 32}, Pcm16({0, 0})),
         "uses sample format 3; only integer PCM (1) is supported"},
        {"Adpcm", MakeWav({2, 1, 8000, 4}, Pcm16({0})), "uses sample format 2"},
        {"ExtensibleTooShort", Riff(Chunk("fmt ", FmtBody({0xFFFE, 1, 8000, 16})) + data),
         "has an extensible 'fmt ' chunk of 16 bytes; 40 are needed"},
        {"ExtensibleFloat",
         Riff(Chunk("fmt ", FmtBody({0xFFFE, 1, 8000, 16}) + Le(22, 2) + Le(16, 2) + Le(4, 4) +
                                Le(3, 2) + std::string(14, '\0')) +
              data),
         "uses an extensible sample format that is not integer PCM"},
        {"ZeroChannels", MakeWav({1, 0, 8000, 16}, ""), "has 0 channels"},
        {"SixChannels", MakeWav({1, 6, 8000, 16}, std::string(12, '\0')),
         "has 6 channels; only mono and stereo are supported"},
        {"TwentyFourBit", MakeWav({1, 1, 8000, 24}, std::string(6, '\0')),
         "has 24-bit samples; only 8- and 16-bit are supported"},
        {"ZeroBits", MakeWav({1, 1, 8000, 0}, "ab"), "has 0-bit samples"},
        {"ZeroRate", MakeWav({1, 1, 0, 16}, Pcm16({1})), "has a sample rate of 0 Hz"},
        {"AbsurdRate", MakeWav({1, 1, 5000000, 16}, Pcm16({1})), "has a sample rate of 5000000 Hz"},
        {"WrongBlockAlign",
         Riff(Chunk("fmt ", FmtBody(mono16).substr(0, 12) + Le(3, 2) + Le(16, 2)) + data),
         "has a block align of 3 where 2 was expected"},
        {"EmptyData", Riff(fmt + Chunk("data", "")), "has no samples"},
        {"PartialFrame", MakeWav({1, 2, 8000, 16}, Pcm16({1, 2, 3})),
         "has a 'data' chunk of 6 bytes, not a whole number of 4-byte frames"},
    };
}

class AudioClipBadWav : public ::testing::TestWithParam<BadWav> {};

TEST_P(AudioClipBadWav, IsRefusedWithAnErrorNamingTheFile) {
    testing::TempAssets assets;
    assets.Write("audio/broken.wav", GetParam().bytes);
    std::string error;
    std::shared_ptr<AudioClip> clip = Assets::Load<AudioClip>("broken", error);
    EXPECT_FALSE(clip);
    const std::string file = (assets.root() / "audio" / "broken.wav").string();
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test: the message must open with the quoted path.
    EXPECT_EQ(error.rfind("'" + file + "' ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, AudioClipBadWav, ::testing::ValuesIn(BadWavs()),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(AudioClip, EveryTruncationOfAGoodFileIsRefusedWithoutCrashing) {
    testing::TempAssets assets;
    const std::string good = MakeWav({1, 2, 8000, 16}, Pcm16({1, 2, 3, 4, 5, 6}));
    // The whole file is 12 + 24 + 8 + 12 = 56 bytes, and the loop stops at 55. From 44 bytes on
    // both chunk headers are complete, so only the declared data size of 12 reveals the cut.
    for (size_t size = 0; size < good.size(); ++size) {
        assets.Write("audio/cut.wav", good.substr(0, size));
        std::string error;
        auto clip = AudioClip::FromFile(assets.root() / "audio" / "cut.wav", error);
        EXPECT_FALSE(clip) << size << " bytes";
        EXPECT_FALSE(error.empty()) << size << " bytes";
    }
}

// ---- names and missing files -----------------------------------------------------------------

TEST(AudioClip, RefusesUnsafeAndMissingNames) {
    testing::TempAssets assets;
    // Placed one level above the audio folder, where "../secret" would really lead. A load that
    // merely joined the paths would succeed, so the refusal has to come from the check of the
    // name.
    assets.Write("secret.wav", testing::SilentWav(10));
    for (const char* name : {"../secret", "/etc/passwd", "", "a\\b", "sub/../../secret"}) {
        std::string error;
        EXPECT_FALSE(Assets::Load<AudioClip>(name, error)) << name;
        EXPECT_NE(error.find("is not a valid asset name"), std::string::npos) << error;
    }
    std::string error;
    // A well-formed name without a file gets a different message, which keeps a missing sound
    // apart from a malformed name.
    EXPECT_FALSE(Assets::Load<AudioClip>("nothing_here", error));
    EXPECT_NE(error.find("no asset 'nothing_here'"), std::string::npos) << error;
}

TEST(AudioClip, FromPcmChecksItsShape) {
    struct Case {
        int channels;
        int rate;
        size_t samples;
        bool ok;
    };
    // The sample count must be a multiple of the channel count: 3 samples suit mono but not
    // stereo. Three channels are refused although 3 samples would make one whole frame, and the
    // rate must be above zero.
    for (const Case& c : {Case{1, 8000, 3, true}, Case{2, 8000, 4, true}, Case{2, 8000, 3, false},
                          Case{0, 8000, 0, false}, Case{3, 8000, 3, false}, Case{1, 0, 3, false},
                          Case{1, -5, 3, false}}) {
        PcmSamples pcm;
        pcm.channels = c.channels;
        pcm.sampleRate = c.rate;
        pcm.samples.assign(c.samples, 0);
        std::string error;
        auto clip = AudioClip::FromPcm(pcm, error);
        EXPECT_EQ(static_cast<bool>(clip), c.ok) << c.channels << " " << c.rate << " " << c.samples;
        // The error text is tied to the result in both directions: a refusal must fill it and a
        // success must leave it empty.
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

// ---- Ogg Vorbis ------------------------------------------------------------------------------

// tests/platform/audio/data/tone_stereo.ogg: 0.5 s of two sines, stereo, 44.1 kHz, made with
// `sox -n -r 44100 -c 2 tone_stereo.ogg synth 0.5 sine 440 sine 660 gain -6`.
std::string ToneOgg() {
    return ReadBytes(std::filesystem::path(LOCKHAUL_TESTS_DIR) /
                     "platform/audio/data/tone_stereo.ogg");
}

TEST(AudioClip, DecodesOggVorbis) {
    testing::TempAssets assets;
    const std::string ogg = ToneOgg();
    ASSERT_FALSE(ogg.empty());
    assets.Write("audio/tone.ogg", ogg);
    std::string error;
    auto clip = Assets::Load<AudioClip>("tone", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 44100);
    // Half a second at 44100 Hz is 22050 frames, so nothing may be lost or added at the end of the
    // stream.
    EXPECT_EQ(clip->frameCount(), 22050u);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-6f);
    // Not silence: the two sines are there, the right channel differs from the left.
    int loud = 0;
    // Vorbis is lossy, so the test counts samples instead of comparing them exactly. A sine at -6
    // dB peaks near 16400 and lies beyond 4000 for roughly four fifths of the time, far more than
    // the 5000 of 22050 frames asked for.
    int differ = 0;
    for (size_t i = 0; i < clip->frameCount(); ++i) {
        loud += std::abs(clip->samples()[2 * i]) > 4000;
        differ += clip->samples()[2 * i] != clip->samples()[2 * i + 1];
    }
    EXPECT_GT(loud, 5000);
    EXPECT_GT(differ, 10000);
}

TEST(AudioClip, DamagedOggIsRefusedWithoutCrashing) {
    testing::TempAssets assets;
    const std::string ogg = ToneOgg();
    ASSERT_GT(ogg.size(), 200u);
    struct Case {
        const char* label;
        std::string bytes;
        const char* expected;
    };
    std::string scrambled = ogg;
    // XOR with a non-zero mask changes each byte it touches. The first 60 bytes stay intact, and
    // they cover the 58-byte page with the identification header, so the damage begins after it.
    for (size_t i = 60; i < scrambled.size(); i += 7) {
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    }
    // The comment header's lengths, forged: the decoder must not trust them.
    const size_t comments = ogg.find("\x03vorbis");
    ASSERT_NE(comments, std::string::npos);
    size_t vendorBytes = 0;
    // The length is stored lowest byte first, so the loop runs from the highest byte down: 2C 01
    // 00 00 gives 1 * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i) {
        vendorBytes = vendorBytes * 256 + static_cast<unsigned char>(ogg[comments + 7 + i]);
    }
    // Returns a changed copy and leaves ogg alone, so the rows do not affect each other. The value
    // goes in lowest byte first: 1000 = 0x3E8 is written as E8 03 00 00.
    auto forged = [&](size_t at, uint32_t value) {
        std::string bytes = ogg;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xffu);
        }
        return bytes;
    };
    const size_t count = comments + 11 + vendorBytes;
    // As a signed 32-bit number 0xffffff00 is -256, and 0x7fffffff is the largest positive one.
    // The "wav bytes" row holds a well-formed WAV, so its refusal shows that the .ogg extension
    // settles which decoder runs.
    const std::vector<Case> cases = {
        {"comment count beyond the packet", forged(count, 0x7fffffffu), "damaged comment header"},
        {"comment count of a few too many", forged(count, 1000), "damaged comment header"},
        {"negative vendor length", forged(comments + 7, 0xffffff00u), "damaged comment header"},
        {"vendor length beyond the packet", forged(comments + 7, 100000), "damaged comment header"},
        {"empty", "", "is not an Ogg Vorbis stream"},
        {"wav bytes", testing::SilentWav(10), "is not an Ogg Vorbis stream"},
        {"capture pattern only", "OggS", ""},
        {"first page only", ogg.substr(0, 60), ""},
        {"bogus page", "OggS" + std::string(200, '\x7f'), ""},
        {"scrambled", scrambled, ""},
    };
    for (const Case& c : cases) {
        assets.Write("audio/bad.ogg", c.bytes);
        std::string error;
        auto clip = AudioClip::FromFile(assets.root() / "audio" / "bad.ogg", error);
        EXPECT_FALSE(clip) << c.label;
        const std::string file = (assets.root() / "audio" / "bad.ogg").string();
        EXPECT_EQ(error.rfind("'" + file + "' ", 0), 0u) << c.label << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.label << ": " << error;
    }
}

TEST(AudioClip, EveryTruncationOfAnOggIsRefused) {
    // A cut in the headers damages the set-up; a cut in the audio pages loses the page marked
    // last. Either way the file is refused, never half-loaded or read past its end.
    testing::TempAssets assets;
    const std::string ogg = ToneOgg();
    const std::string file = (assets.root() / "audio" / "cut.ogg").string();
    std::vector<size_t> sizes;
    for (size_t size = 0; size < ogg.size(); size += 37) {
        sizes.push_back(size);
    }
    // The stride of 37 need not land on the last length, so the smallest possible cut, one byte,
    // is added by hand.
    sizes.push_back(ogg.size() - 1);
    for (size_t size : sizes) {
        assets.Write("audio/cut.ogg", ogg.substr(0, size));
        std::string error;
        EXPECT_FALSE(AudioClip::FromFile(file, error)) << size << " bytes";
        EXPECT_EQ(error.rfind("'" + file + "' ", 0), 0u) << size << " bytes: " << error;
    }
    // A cut at three quarters leaves the headers whole and falls among the audio pages, so the
    // message must speak of truncation and not of a damaged header.
    assets.Write("audio/cut.ogg", ogg.substr(0, ogg.size() * 3 / 4));
    std::string error;
    AudioClip::FromFile(file, error);
    EXPECT_NE(error.find("ends early (the file is truncated)"), std::string::npos) << error;
}

}  // namespace
}  // namespace lockhaul
