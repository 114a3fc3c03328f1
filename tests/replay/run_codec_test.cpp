/*
 * Round-trips sampled runs through RunCodec and feeds its decoder broken input, checking which
 * error comes back. A run is encoded as a 21-byte header followed by a packed body, and two kinds
 * of damage follow from that. Some cases alter the bytes of a good encoding, so the header and
 * unpacking checks must catch them. Others write a body field by field with ByteWriter and wrap it
 * with PackBody, so the header is right and the body parser itself must refuse. The hand-made
 * bodies depend on the field order in Heading and WriteShortestRun matching what Decode reads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "replay/byte_writer.hpp"
#include "replay/run_codec.hpp"
#include "support/case_names.hpp"
#include "support/run_samples.hpp"

namespace lockhaul {
namespace {

using testing::SampleRun;
using testing::SteeringStyle;

// A failed decode is reported with the codec's error but does not stop the test, since EXPECT_TRUE
// is not fatal. The caller then compares whatever Decode left in `run`.
RunRecording Decoded(const std::string& bytes) {
    RunRecording run;
    std::string error;
    EXPECT_TRUE(RunCodec::Decode(bytes, run, error)) << error;
    return run;
}

TEST(RunCodecTest, ARunComesBackExactlyButForItsPoseTrackWhichKeepsAMillimetre) {
    for (SteeringStyle style :
         {SteeringStyle::Buttons, SteeringStyle::Wheel, SteeringStyle::Tilt}) {
        const RunRecording run = SampleRun(30, style);
        const RunRecording back = Decoded(RunCodec::Encode(run));
        EXPECT_EQ(back.level, run.level);
        EXPECT_EQ(back.vehicle, run.vehicle);
        EXPECT_EQ(back.controlMode, run.controlMode);
        EXPECT_EQ(back.seed, run.seed);
        EXPECT_EQ(back.content, run.content);
        EXPECT_EQ(back.startStep, run.startStep);
        EXPECT_EQ(back.frames, run.frames);
        EXPECT_EQ(back.events, run.events);
        EXPECT_EQ(back.controls, run.controls) << "controls are kept as the truck drove on them";
        EXPECT_EQ(back.end, run.end);
        // The loop below indexes both tracks by the same i, so a length mismatch has to end the
        // test here.
        ASSERT_EQ(back.poses.size(), run.poses.size());
        for (size_t i = 0; i < run.poses.size(); ++i) {
            EXPECT_NEAR(glm::distance(back.poses[i].position, run.poses[i].position), 0, 0.001)
                << "pose " << i;
            // A quaternion and its negative are the same rotation, hence the absolute value. The
            // dot product is the cosine of half the angle between the two, so 0.99999 allows about
            // half a degree. The decoded rotation is normalized first so that a rounded length
            // does not count as a turn.
            EXPECT_GT(
                std::abs(glm::dot(glm::normalize(back.poses[i].rotation), run.poses[i].rotation)),
                0.99999f)
                << "pose " << i;
        }
    }
}

TEST(RunCodecTest, TimeScalesAndTheLongestFramesSurvive) {
    RunRecording run = SampleRun(5, SteeringStyle::Buttons);
    // The rate prompt's slowdown, the pause menu's standstill, and a stall.
    run.frames[3].timeScale = 0.001f;
    run.frames[4].timeScale = 0;
    // 60'000'000 microseconds is a frame of one minute. The zero-length frame after it makes the
    // codec handle a steep fall between neighbours as well as a steep rise.
    run.frames[5].micros = 60'000'000;
    run.frames[6].micros = 0;
    EXPECT_EQ(Decoded(RunCodec::Encode(run)).frames, run.frames);
}

// The size of a recorded run, per minute of play, for each way of steering; the worst (tilt,
// new values on every step) must keep a 4-minute run well under 100 KB.
TEST(RunCodecTest, AFourMinuteRunStaysWellUnder100KilobytesHoweverItSteers) {
    const struct {
        SteeringStyle style;
        const char* name;
    } kStyles[] = {{SteeringStyle::Buttons, "touch buttons"},
                   {SteeringStyle::Wheel, "steering wheel"},
                   {SteeringStyle::Tilt, "tilt"}};
    for (const auto& [style, name] : kStyles) {
        const size_t bytes = RunCodec::Encode(SampleRun(240, style)).size();
        std::printf("[ run size ] %-14s %6.1f KB a minute, %6.1f KB for 4 minutes\n", name,
                    bytes / 4.0 / 1024.0, bytes / 1024.0);
        // 64 KB for four minutes is 16 KB a minute, which leaves a margin below the 100 KB goal,
        // so growth of the format shows up here first.
        EXPECT_LT(bytes, 64u * 1024u) << name;
    }
}

// The header: magic, version, packed length, unpacked length, checksum.
std::string Header(std::uint32_t version, std::uint32_t packed, std::uint32_t raw,
                   std::uint32_t crc) {
    // Five magic bytes and four 4-byte numbers make 21 bytes, the offset at which the damage cases
    // cut off the old header. Version starts at byte 5, packed length at 9, unpacked length at 13
    // and checksum at 17. A change of this layout must be carried into those offsets.
    ByteWriter out;
    out.Raw("LHRUN");
    out.U32(version);
    out.U32(packed);
    out.U32(raw);
    out.U32(crc);
    return out.Take();
}

struct Damage {
    const char* what;
    // Gets the encoding of a good 20-second run and returns the bytes to decode. Cases that build
    // their own body ignore the argument.
    std::function<std::string(const std::string& good)> make;
    const char* expectedError;  // a part of the error line
};

class RunCodecDamageTest : public ::testing::TestWithParam<Damage> {};

// The part of the error text matters as much as the refusal: without it, a case could pass because
// an earlier check stopped the decoder before the one it is meant to reach.
TEST_P(RunCodecDamageTest, IsRefusedWithAClearError) {
    const std::string good = RunCodec::Encode(SampleRun(20, SteeringStyle::Wheel));
    const Damage& damage = GetParam();
    RunRecording run;
    std::string error;
    EXPECT_FALSE(RunCodec::Decode(damage.make(good), run, error)) << damage.what;
    EXPECT_NE(error.find(damage.expectedError), std::string::npos) << damage.what << ": " << error;
}

// A valid header around a hand-made body.
std::string Body(const std::function<void(ByteWriter&)>& write) {
    ByteWriter body;
    write(body);
    // PackBody supplies lengths and checksum that fit these bytes, so decoding gets past the
    // header and fails on the body's own content.
    return RunCodec::PackBody(body.bytes());
}

// A heading a body can start with: level, vehicle, mode, seed, content, start step.
void Heading(ByteWriter& out, std::uint64_t level = 0, const char* vehicle = "Truck") {
    out.Var(level);
    out.Text(vehicle);
    out.SignedVar(1);
    out.U64(7);
    out.U64(9);
    // A start step of -1 means the countdown never started, which is valid even for a run without
    // steps.
    out.SignedVar(-1);
}

// The shortest whole run: no frames, no steps, unfinished, standing at the origin.
void WriteShortestRun(ByteWriter& out) {
    Heading(out);
    out.Var(0);  // frames
    out.Var(0);  // events
    out.Var(0);  // steps
    out.Var(0);  // poses
    out.U8(0);   // unfinished
    out.F32(0);  // time left
    out.Var(0);  // frames at the end
    // Position and rotation of the resting pose, seven floats in all. The single 1 gives the
    // rotation unit length, which seven zeros would not.
    for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) {
        out.F32(value);
    }
    out.U64(0);
}

// Guards the cases that extend or imitate this body: if the field order changed, they could be
// refused for the wrong reason, and this test would fail first.
TEST(RunCodecTest, TheShortestWholeRunReads) {
    // The damaged bodies below are this one with one thing wrong.
    const RunRecording run = Decoded(Body(WriteShortestRun));
    EXPECT_EQ(run.vehicle, "Truck");
    EXPECT_TRUE(run.frames.empty());
    EXPECT_EQ(run.end.outcome, RunOutcome::Unfinished);
}

// The expected errors also fix the order of checks. The PNG and the cut header are both 12 bytes
// long, yet only the PNG is "not a recorded run", so the magic is judged before the header's
// length. The later version carries zero lengths and must still be refused for its version.
const Damage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }, "not a recorded run"},
    {"a PNG picture", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n....", 12); },
     "not a recorded run"},
    {"cut inside the header", [](const std::string& good) { return good.substr(0, 12); },
     "cut short in its header"},
    {"cut in the middle", [](const std::string& good) { return good.substr(0, good.size() / 2); },
     "cut short or joined"},
    {"one byte short", [](const std::string& good) { return good.substr(0, good.size() - 1); },
     "cut short or joined"},
    {"two runs joined", [](const std::string& good) { return good + good; }, "cut short or joined"},
    {"a later version",
     [](const std::string& good) { return Header(2, 0, 0, 0) + good.substr(21); }, "version 2"},
    {"a byte flipped in the packed body",
     [](const std::string& good) {
         std::string bad = good;
         bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x40);
         return bad;
     },
     "damaged"},
    {"the checksum changed",
     [](const std::string& good) {
         std::string bad = good;
         // Byte 17 is the first of the stored checksum. The body stays intact and unpacks, so only
         // the comparison of checksums can refuse it.
         bad[17] = static_cast<char>(bad[17] ^ 1);
         return bad;
     },
     "checksum"},
    {"an absurd unpacked length",
     [](const std::string& good) {
         // The packed length is correct here, so the unpacked length alone is at fault: 0xfffffff0
         // is the 4294967280 in the expected error.
         return Header(1, static_cast<std::uint32_t>(good.size() - 21), 0xfffffff0u, 0) +
                good.substr(21);
     },
     "claims 4294967280 bytes"},
    {"an unpacked length that lies",
     [](const std::string& good) {
         // The checksum of 0 is not what gets reported: unpacking to the claimed 10 bytes fails
         // before that.
         return Header(1, static_cast<std::uint32_t>(good.size() - 21), 10, 0) + good.substr(21);
     },
     "does not unpack"},
    {"a body cut after its heading",
     [](const std::string&) { return Body([](ByteWriter& out) { Heading(out); }); },
     "ends before its frames"},
    {"a billion frames",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             Heading(out);
             out.Var(1'000'000'000);
         });
     },
     "claims 1000000000 frames"},
    {"more frames than bytes",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             Heading(out);
             // 500 does not draw the error the billion does. It is refused because a single byte
             // follows, too little for 500 frames.
             out.Var(500);
             out.Var(0);
         });
     },
     "more frames than it holds"},
    {"level 300",
     [](const std::string&) { return Body([](ByteWriter& out) { Heading(out, 300); }); },
     "level 300"},
    {"no vehicle",
     [](const std::string&) { return Body([](ByteWriter& out) { Heading(out, 0, ""); }); },
     "names no vehicle"},
    {"a vehicle name of a kilobyte",
     [](const std::string&) {
         return Body([](ByteWriter& out) { Heading(out, 0, std::string(1024, 'x').c_str()); });
     },
     "vehicle name is 1024 bytes long"},
    {"a time scale run longer than the frames",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             Heading(out);
             out.Var(2);
             out.SignedVar(16667);
             out.SignedVar(0);
             // This run of scales claims to cover 3 frames where the body has 2.
             out.Var(3);
             out.F32(1);
         });
     },
     "time scales do not fit"},
    {"a negative time scale",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             Heading(out);
             out.Var(1);
             out.SignedVar(16667);
             out.Var(1);
             out.F32(-1);
         });
     },
     "time scales do not fit"},
    {"an unknown event",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             Heading(out);
             out.Var(0);
             out.Var(1);
             out.Var(0);
             out.U8(9);
         });
     },
     "not one this game records"},
    {"steering beyond full lock",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             Heading(out);
             out.Var(0);
             out.Var(0);
             out.Var(1);
             out.U8(0);
             out.U8(0);
             // Full lock is stored as 32767, so 40000 would steer further than the truck can.
             out.SignedVar(40000);
             out.U8(0);
         });
     },
     "steering value is out of range"},
    {"a frame count the end disagrees with",
     [](const std::string&) {
         RunRecording run = SampleRun(3, SteeringStyle::Buttons);
         // Encode writes the contradiction as it stands, so it is Decode that has to compare the
         // two counts.
         run.end.frames += 1;
         return RunCodec::Encode(run);
     },
     "end does not match its frames"},
    {"a start outside the steps",
     [](const std::string&) {
         RunRecording run = SampleRun(3, SteeringStyle::Buttons);
         run.startStep = static_cast<std::int64_t>(run.controls.size()) + 5;
         return RunCodec::Encode(run);
     },
     "start is outside its steps"},
    {"a pose beyond the county",
     [](const std::string&) {
         RunRecording run = SampleRun(3, SteeringStyle::Buttons);
         run.poses[2].position.x = 50'000;
         return RunCodec::Encode(run);
     },
     "outside the county"},
    {"bytes after the end",
     [](const std::string&) {
         return Body([](ByteWriter& out) {
             WriteShortestRun(out);
             // One byte too many after a body that reads whole by itself, hence "1 bytes" in the
             // error.
             out.U8(0);
         });
     },
     "1 bytes after its end"},
};

INSTANTIATE_TEST_SUITE_P(RunCodecDamage, RunCodecDamageTest, ::testing::ValuesIn(kDamages),
                         testing::CaseIndexName());

}  // namespace
}  // namespace lockhaul
