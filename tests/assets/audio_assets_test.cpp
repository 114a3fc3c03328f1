// Checks the committed music and interface sounds under assets/audio: format, length, level,
// clean edges and seamless loops. The files come from tools/synth_audio; when a check fails,
// fix the generator and regenerate rather than editing the expectations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lockhaul {
namespace {

// Both the rate the committed files must have and the rate MakeWav writes into its headers.
constexpr int kSampleRate = 22050;
// Magnitude of the lowest 16-bit sample, so -32768 maps to a level of exactly 1.0 and 32767 to
// just below it.
constexpr double kFullScale = 32768.0;

// The fmt fields and decoded samples of one file. Samples stay in file order, so with more than
// one channel they would be interleaved.
struct Wav {
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<int16_t> samples;
};

// Reads count bytes, at most four, as a little-endian number: 0x22 followed by 0x56 gives 0x5622,
// which is 22050. The caller must have checked that the range lies inside bytes. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended.
uint32_t ReadLe(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// Parses a RIFF/WAVE file, walking its chunks; the error names what is wrong.
std::optional<Wav> ParseWav(const std::string& bytes, std::string& error) {
    // The size test comes first, so the 12-byte header is known to exist before its tags and size
    // field are read.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // The RIFF size leaves out the tag and the size field itself, hence the 8. A file cut short or
    // with extra bytes at its end fails here.
    if (ReadLe(bytes, 4, 4) + 8 != bytes.size()) {
        error = "RIFF size does not match the file size";
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = ReadLe(bytes, at + 4, 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap, and
        // later reads within this chunk stay in bounds.
        if (size > bytes.size() - body) {
            error = "chunk '" + id + "' runs past the end of the file";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "fmt chunk too short";
                return std::nullopt;
            }
            wav.formatTag = static_cast<int>(ReadLe(bytes, body, 2));
            wav.channels = static_cast<int>(ReadLe(bytes, body + 2, 2));
            wav.sampleRate = static_cast<int>(ReadLe(bytes, body + 4, 4));
            const uint32_t byteRate = ReadLe(bytes, body + 8, 4);
            const uint32_t blockAlign = ReadLe(bytes, body + 12, 2);
            wav.bitsPerSample = static_cast<int>(ReadLe(bytes, body + 14, 2));
            // Bytes for one sample on every channel: mono 16-bit gives 1 * 16 / 8 = 2, and so a
            // byte rate of 44100 at 22050 Hz.
            const uint32_t frameBytes = static_cast<uint32_t>(wav.channels * wav.bitsPerSample / 8);
            if (blockAlign != frameBytes ||
                byteRate != frameBytes * static_cast<uint32_t>(wav.sampleRate)) {
                error = "fmt chunk's block align or byte rate is inconsistent";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            // The format checks below need the fmt fields, so a data chunk that arrives first
            // cannot be judged and is refused.
            if (!haveFormat) {
                error = "data chunk before fmt chunk";
                return std::nullopt;
            }
            if (wav.formatTag != 1 || wav.bitsPerSample != 16) {
                error = "not 16-bit PCM";
                return std::nullopt;
            }
            if (size % 2 != 0) {
                error = "data chunk holds half a sample";
                return std::nullopt;
            }
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i) {
                // The narrowing cast restores the sign: 0xFFFF becomes -1.
                wav.samples[i] = static_cast<int16_t>(ReadLe(bytes, body + 2 * i, 2));
            }
            // The first data chunk ends the walk, so chunks after it are not examined.
            return wav;
        }
        // A 7-byte chunk therefore takes up 8 bytes. Unknown chunks are stepped over the same way.
        at = body + size + (size % 2);  // chunks are padded to an even length
    }
    error = haveFormat ? "no data chunk" : "no fmt chunk";
    return std::nullopt;
}

// LOCKHAUL_ASSETS_DIR is a macro that has to be defined for the build.
std::filesystem::path AudioDir() {
    return std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "audio";
}

// Binary mode prevents newline translation from altering sample bytes. A file that cannot be
// opened yields an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What one committed file must satisfy. Both duration limits are inclusive, and loops selects the
// files whose end must join their start.
struct Expected {
    const char* file;
    double minSeconds;
    double maxSeconds;
    bool loops;
};

// clang-format off
const Expected kExpected[] = {
    // file                    min s   max s   loops
    {"main_menu_music.wav",   24.0,   32.0,   true},
    {"gameplay_music.wav",    24.0,   32.0,   true},
    {"button_click.wav",      0.040,  0.080,  false},
    {"mission_failed.wav",    1.5,    2.5,    false},
    {"mission_complete.wav",  1.5,    2.5,    false},
    {"typing_click.wav",      0.020,  0.040,  false},
};
// clang-format on

// Names the file in failure messages instead of dumping the struct's bytes.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.file;
}

// Reads and parses one committed file; the error names the file and what is wrong with it.
std::optional<Wav> LoadAsset(const char* file, std::string& error) {
    const std::filesystem::path path = AudioDir() / file;
    // Without this check a missing file would read as empty and be reported as not being a
    // RIFF/WAVE file.
    if (!std::filesystem::is_regular_file(path)) {
        error = path.string() + " is missing";
        return std::nullopt;
    }
    std::optional<Wav> wav = ParseWav(ReadBytes(path), error);
    // On a parse failure wav is already empty, so only the path is added to the error before the
    // shared return. A valid file without samples is refused too, because the tests take front()
    // and divide by the count.
    if (!wav) {
        error = path.string() + ": " + error;
    } else if (wav->samples.empty()) {
        error = path.string() + " has no samples";
        return std::nullopt;
    }
    return wav;
}

// Converts to double before taking the absolute value, so -32768 is handled without overflow.
double Level(int16_t s) {
    return std::abs(static_cast<double>(s)) / kFullScale;
}

// Loads the file named by the parameter afresh for each test.
class AudioAssetsTest : public ::testing::TestWithParam<Expected> {
protected:
    void SetUp() override {
        std::string error;
        std::optional<Wav> loaded = LoadAsset(GetParam().file, error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // empty wav_.
        ASSERT_TRUE(loaded.has_value()) << error;
        wav_ = std::move(*loaded);
    }

    // Counts every sample as one moment in time, which holds only for mono; a stereo file would
    // appear twice as long.
    double Seconds() const { return static_cast<double>(wav_.samples.size()) / wav_.sampleRate; }

    Wav wav_;
};

TEST_P(AudioAssetsTest, IsMono16BitPcmAt22050Hz) {
    EXPECT_EQ(wav_.formatTag, 1);
    EXPECT_EQ(wav_.channels, 1);
    EXPECT_EQ(wav_.bitsPerSample, 16);
    EXPECT_EQ(wav_.sampleRate, kSampleRate);
}

TEST_P(AudioAssetsTest, DurationIsInItsRange) {
    EXPECT_GE(Seconds(), GetParam().minSeconds);
    EXPECT_LE(Seconds(), GetParam().maxSeconds);
}

TEST_P(AudioAssetsTest, IsAudibleAndNormalisedWithoutClipping) {
    double sumSquares = 0.0;
    double peak = 0.0;
    for (int16_t s : wav_.samples) {
        // Squares in double, since a sum of 16-bit squares over half a minute would overflow an
        // int.
        sumSquares += static_cast<double>(s) * s;
        peak = std::max(peak, Level(s));
    }
    const double rms =
        std::sqrt(sumSquares / static_cast<double>(wav_.samples.size())) / kFullScale;
    // The limit of 0.02 is about -34 dBFS.
    EXPECT_GT(rms, 0.02) << "too quiet: RMS " << 20.0 * std::log10(rms) << " dBFS";
    // Peak normalised to about -1 dBFS: clearly below full scale, clearly above a quiet mix.
    EXPECT_LT(peak, std::pow(10.0, -0.5 / 20.0)) << "peak at " << 20.0 * std::log10(peak);
    // Together the limits keep the peak between about 0.794 and 0.944 of full scale.
    EXPECT_GT(peak, std::pow(10.0, -2.0 / 20.0)) << "peak at " << 20.0 * std::log10(peak);
}

TEST_P(AudioAssetsTest, HasNoDcOffset) {
    double sum = 0.0;
    for (int16_t s : wav_.samples) {
        sum += s;
    }
    // The mean may be at most about 65 sample units away from zero.
    EXPECT_LT(std::abs(sum / static_cast<double>(wav_.samples.size())) / kFullScale, 0.002);
}

TEST_P(AudioAssetsTest, StartsAndEndsNearSilence) {
    // A music loop starts from silence on its first play; an effect fades in and out.
    EXPECT_LT(Level(wav_.samples.front()), 0.01);
    // Below 0.01 means a magnitude of 327 or less.
    EXPECT_LT(Level(wav_.samples.back()), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Committed, AudioAssetsTest, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<Expected>& testInfo) {
                             std::string name = testInfo.param.file;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so button_click.wav becomes button_click_wav.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(AudioAssetsLoopTest, MusicLoopsJoinWithoutAJump) {
    int loopCount = 0;
    for (const Expected& e : kExpected) {
        if (!e.loops) {
            continue;
        }
        ++loopCount;
        std::string error;
        const std::optional<Wav> wav = LoadAsset(e.file, error);
        ASSERT_TRUE(wav.has_value()) << error;
        const std::vector<int16_t>& s = wav->samples;
        // The step from the last sample back to the first must be no bigger than an ordinary
        // step inside the track, or every repeat would click.
        std::vector<double> steps;
        steps.reserve(s.size());
        for (size_t i = 1; i < s.size(); ++i) {
            steps.push_back(std::abs(static_cast<double>(s[i]) - s[i - 1]));
        }
        // Finding the median needs only the middle element in place, which is cheaper than sorting
        // hundreds of thousands of steps.
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        const double medianStep = steps[steps.size() / 2];
        const double joinStep = std::abs(static_cast<double>(s.front()) - s.back());
        // The floor of about 65 units keeps a very smooth track, whose median step is tiny, from
        // failing over a join nobody would hear.
        EXPECT_LE(joinStep, std::max(medianStep, 0.002 * kFullScale)) << e.file;
    }
    // Guards against passing with nothing checked if a loops flag in the table is turned off.
    EXPECT_EQ(loopCount, 2);
}

TEST(AudioAssetsSizeTest, AllFilesTogetherStayUnderFourMegabytes) {
    std::uintmax_t total = 0;
    for (const Expected& e : kExpected) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(AudioDir() / e.file, error);
        ASSERT_FALSE(error) << e.file << ": " << error.message();
        total += size;
    }
    // Two 32-second tracks at 44100 bytes per second take about 2.8 million bytes, which leaves
    // room for the effects.
    EXPECT_LT(total, 4u * 1024u * 1024u);
}

// The parser must refuse what the game's mixer would not play as intended, or the checks above
// would pass on broken files.
std::string MakeWav(int formatTag, int channels, int bits, uint32_t dataBytes) {
    std::string b;
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
        }
    };
    const auto frame = static_cast<uint32_t>(channels * bits / 8);
    b += "RIFF";
    // The 36 covers what follows the size field apart from the samples: 4 for WAVE, 24 for the fmt
    // chunk and 8 for the data header.
    put(36 + dataBytes, 4);
    b += "WAVEfmt ";
    put(16, 4);
    put(static_cast<uint32_t>(formatTag), 2);
    put(static_cast<uint32_t>(channels), 2);
    put(kSampleRate, 4);
    put(kSampleRate * frame, 4);
    put(frame, 2);
    put(static_cast<uint32_t>(bits), 2);
    b += "data";
    put(dataBytes, 4);
    b.append(dataBytes, '\0');
    return b;
}

// Eight data bytes at two bytes per sample give the four samples expected.
TEST(AudioAssetsParserTest, AcceptsMono16BitPcm) {
    std::string error;
    const std::optional<Wav> wav = ParseWav(MakeWav(1, 1, 16, 8), error);
    ASSERT_TRUE(wav.has_value()) << error;
    EXPECT_EQ(wav->samples.size(), 4u);
    EXPECT_EQ(wav->channels, 1);
}

TEST(AudioAssetsParserTest, RejectsMalformedFiles) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string good = MakeWav(1, 1, 16, 8);
    // Each case is aimed at a different refusal. The truncated file already fails the RIFF size
    // check, 52 declared against 50 present, while the odd one has consistent sizes and gets as
    // far as the half-sample check.
    const std::vector<Case> cases{
        {"empty", ""},
        {"truncated data", good.substr(0, good.size() - 2)},
        {"float format", MakeWav(3, 1, 32, 8)},
        {"8-bit", MakeWav(1, 1, 8, 8)},
        {"odd data size", MakeWav(1, 1, 16, 7)},
        {"not RIFF", "RIFX" + good.substr(4)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, error).has_value()) << c.what;
        // A refusal must also explain itself, because LoadAsset passes this text on to the failure
        // message.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace lockhaul
