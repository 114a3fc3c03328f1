/*
 * Checks PcmResampler::Convert, which turns interleaved 16-bit samples into another rate and
 * channel count. A table of small inputs pins exact output, including the empty result for input
 * or formats it refuses, and a separate test checks the output length over several rate ratios.
 * Each call is independent, so the cases need no order.
 */
#include "platform/audio/pcm_resampler.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lockhaul {
namespace {

using Samples = std::vector<int16_t>;

struct ResampleCase {
    const char* label;
    Samples in;
    int channels;
    double sourceRate;
    int targetRate;
    int targetChannels;
    Samples expected;
};

// gtest finds this overload by argument-dependent lookup and prints the label in place of a dump
// of the struct.
void PrintTo(const ResampleCase& c, std::ostream* out) {
    *out << c.label;
}

class PcmResamplerTable : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(PcmResamplerTable, Converts) {
    const ResampleCase& c = GetParam();
    EXPECT_EQ(PcmResampler::Convert(c.in, c.channels, c.sourceRate, c.targetRate, c.targetChannels),
              c.expected);
}

// Output runs from the first source frame to the last and not beyond, so two frames at double rate
// give three, not four. FullScaleDoesNotWrap steps by a third of -65535, a difference too wide for
// int16_t: 32767 - 21845 = 10922.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcmResamplerTable,
    ::testing::Values(
        ResampleCase{"SameRateMono", {1, -2, 3}, 1, 8000, 8000, 1, {1, -2, 3}},
        ResampleCase{"MonoToStereo", {5, -7}, 1, 8000, 8000, 2, {5, 5, -7, -7}},
        ResampleCase{"StereoToMonoAverages", {100, 300, -10, -20}, 2, 10, 10, 1, {200, -15}},
        ResampleCase{"DoubleRateInterpolates", {0, 1000}, 1, 1, 2, 2, {0, 0, 500, 500, 1000, 1000}},
        ResampleCase{"HalfRateTakesEveryOther", {0, 1, 2, 3, 4}, 1, 2, 1, 1, {0, 2, 4}},
        ResampleCase{"StereoStaysApart", {0, 100, 10, 300}, 2, 1, 2, 2, {0, 100, 5, 200, 10, 300}},
        ResampleCase{
            "FullScaleDoesNotWrap", {32767, -32768}, 1, 1, 3, 1, {32767, 10922, -10923, -32768}},
        ResampleCase{"OneFrame", {42}, 1, 22050, 44100, 2, {42, 42}},
        ResampleCase{"NoSamples", {}, 1, 8000, 8000, 2, {}},
        ResampleCase{"PartialStereoFrame", {1}, 2, 8000, 8000, 2, {}},
        ResampleCase{"ZeroSourceRate", {1, 2}, 1, 0, 8000, 2, {}},
        ResampleCase{"NegativeTargetRate", {1, 2}, 1, 8000, -1, 2, {}},
        ResampleCase{"SixChannelsRefused", {1, 2, 3, 4, 5, 6}, 6, 8000, 8000, 2, {}},
        ResampleCase{"SixChannelTargetRefused", {1, 2}, 1, 8000, 8000, 6, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(PcmResampler, LengthFollowsTheRateRatio) {
    const Samples second(22050, 1000);  // one second at 22.05 kHz
    for (double sourceRate : {22050.0, 11025.0, 44100.0, 66150.0, 2205.0}) {
        const Samples out = PcmResampler::Convert(second, 1, sourceRate, 44100, 2);
        const double expectedFrames = 22050.0 * 44100.0 / sourceRate;
        // Halving the size turns stereo samples into frames. At 2205 Hz the ratio is 20, so
        // stopping at the last source frame may cost nearly 20 frames.
        EXPECT_NEAR(static_cast<double>(out.size()) / 2.0, expectedFrames, 44100.0 / sourceRate + 1)
            << sourceRate;
    }
}

}  // namespace
}  // namespace lockhaul
