/*
 * Turns a RunRecording into one byte string and back. Writing goes through WriteBody, which lays
 * the run out as plain columns, and then PackBody, which compresses them and puts the header in
 * front. Reading goes the other way: Decode settles the header, size and checksum questions first
 * and only then lets ReadBody take the columns apart, section by section. The body carries no
 * tags, so the writing and reading functions must handle the same values in the same order, and a
 * change to one needs the same change in the other. The first check that fails sets the error and
 * ends the decoding.
 */
#include "replay/run_codec.hpp"

#include <algorithm>
#include <cmath>

#include <zlib.h>

#include "replay/byte_reader.hpp"
#include "replay/byte_writer.hpp"

namespace lockhaul {
namespace {

constexpr std::string_view kMagic = "LHRUN";
// The five mark bytes, then version, packed size, unpacked size and checksum at four bytes each:
// 21 in all. PackBody must write just these before the packed body.
constexpr std::size_t kHeaderBytes = 5 + 4 + 4 + 4 + 4;

// Positions in millimetres, rotations in 1/32767 of a unit quaternion's component.
constexpr float kMillimetres = 1000.0f;
// Also the scale for steering, so a full lock of 1.0 becomes 32767, the largest step ReadControls
// accepts.
constexpr float kQuatSteps = 32767.0f;
// Ten kilometres from the origin, far beyond the county: within it a millimetre survives a float.
constexpr std::int64_t kMaxCoordinateMm = 10'000'000;

// Multiplies in double, then rounds to the nearest step with halves going away from zero: 0.5 at
// scale 255 is 127.5 and becomes 128. The 1e15 limit keeps the result well inside 64 bits, since
// llround has no defined answer beyond them.
std::int64_t Fixed(float value, float scale) {
    // A pose is finite and within the county; anything else is written as the origin.
    const double scaled = static_cast<double>(value) * scale;
    return std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? std::llround(scaled) : 0;
}

// Sums in two's complement without overflow: a damaged delta gives a wrong value, which the
// range checks then refuse, never undefined behaviour.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Values that move steadily (a pose along the road, a wheel turned smoothly) as their difference
// from the straight line through the two before: mostly a byte each.
class TrendCoder {
public:
    // Twice the last value less the one before. For 100, 110, 120 the predictions are 0, 200 and
    // 120, so 100, -90 and 0 are written; from the third value on, a steady movement costs nothing
    // but zeros.
    std::int64_t Predicted() const { return WrapAdd(WrapAdd(last_, last_), -before_); }
    void Took(std::int64_t value) {
        before_ = last_;
        last_ = value;
    }
    // Write and Read must both end by taking in the full value, not the difference, or the two
    // sides would predict differently from the next value on. Each column needs a fresh coder on
    // both sides.
    void Write(ByteWriter& out, std::int64_t value) {
        out.SignedVar(WrapAdd(value, -Predicted()));
        Took(value);
    }
    // The callers range-check each value before they read another. That also keeps the plain
    // negation of before_ in Predicted away from the lowest 64-bit number, which has no positive
    // counterpart.
    std::int64_t Read(ByteReader& in) {
        const std::int64_t value = WrapAdd(Predicted(), in.SignedVar());
        Took(value);
        return value;
    }

private:
    std::int64_t last_ = 0;
    std::int64_t before_ = 0;
};

std::uint32_t Crc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The end pose keeps its full floats, unlike the rounded pose track, because a replay's end is
// measured against it. The rotation goes by field name, w first, so the byte order does not depend
// on how the quaternion stores its components.
void WritePoseExact(ByteWriter& out, const TruckPose& pose) {
    for (int i = 0; i < 3; ++i) {
        out.F32(pose.position[i]);
    }
    out.F32(pose.rotation.w);
    out.F32(pose.rotation.x);
    out.F32(pose.rotation.y);
    out.F32(pose.rotation.z);
}

TruckPose ReadPoseExact(ByteReader& in) {
    TruckPose pose;
    for (int i = 0; i < 3; ++i) {
        pose.position[i] = in.F32();
    }
    pose.rotation.w = in.F32();
    pose.rotation.x = in.F32();
    pose.rotation.y = in.F32();
    pose.rotation.z = in.F32();
    return pose;
}

// Nothing in the body says which value comes next, so adding, dropping or moving one makes a new
// format and needs a new kVersion. A negative level is written as 0, since Var takes unsigned
// numbers.
void WriteBody(ByteWriter& out, const RunRecording& run) {
    out.Var(static_cast<std::uint64_t>(std::max(run.level, 0)));
    out.Text(run.vehicle);
    out.SignedVar(run.controlMode);
    out.U64(run.seed);
    out.U64(run.content);
    out.SignedVar(run.startStep);

    out.Var(run.frames.size());
    std::int64_t previousMicros = 0;
    for (const RunFrame& frame : run.frames) {
        // Frame times as the change from the frame before: 16667, 16667, 16600 become 16667, 0,
        // -67.
        out.SignedVar(static_cast<std::int64_t>(frame.micros) - previousMicros);
        previousMicros = frame.micros;
    }
    // Time scales in runs: they change a few times a run at most.
    for (std::size_t i = 0; i < run.frames.size();) {
        // Starting at one means the outer loop moves on even for a value that does not equal
        // itself. Scales 1, 1, 1, 0, 0 are written as the pairs (3, 1.0) and (2, 0.0).
        std::size_t same = 1;
        while (i + same < run.frames.size() &&
               run.frames[i + same].timeScale == run.frames[i].timeScale) {
            ++same;
        }
        out.Var(same);
        out.F32(run.frames[i].timeScale);
        i += same;
    }

    out.Var(run.events.size());
    std::uint32_t previousFrame = 0;
    for (const RunEvent& event : run.events) {
        // Events are expected in frame order: 300, 300, 450 become 300, 0, 150. The min keeps the
        // unsigned subtraction from wrapping to a huge number if one comes earlier than its
        // predecessor.
        out.Var(event.frame - std::min(event.frame, previousFrame));
        out.U8(static_cast<std::uint8_t>(event.kind));
        previousFrame = event.frame;
    }

    // Controls in columns: pedals as bytes, steering as deltas of its steps, the handbrake as a
    // byte; a held input repeats the same byte, which deflate folds away.
    out.Var(run.controls.size());
    for (const TruckControl& control : run.controls) {
        // Pedals must lie between 0 and 1, as the cast keeps only the low eight bits. The byte is
        // coarser than the float: 0.5 is stored as 128 and comes back as about 0.502.
        out.U8(static_cast<std::uint8_t>(Fixed(control.throttle, 255)));
    }
    for (const TruckControl& control : run.controls) {
        out.U8(static_cast<std::uint8_t>(Fixed(control.brake, 255)));
    }
    TrendCoder steer;
    for (const TruckControl& control : run.controls) {
        steer.Write(out, Fixed(control.steer, kQuatSteps));
    }
    for (const TruckControl& control : run.controls) {
        out.U8(control.handbrake ? 1 : 0);
    }

    out.Var(run.poses.size());
    for (int axis = 0; axis < 3; ++axis) {
        // A new coder for each axis, so one axis never predicts another. The first pose therefore
        // costs its whole coordinate, and ReadPoses starts afresh at the same places.
        TrendCoder track;
        for (const TruckPose& pose : run.poses) {
            track.Write(out, Fixed(pose.position[axis], kMillimetres));
        }
    }
    for (int component = 0; component < 4; ++component) {
        TrendCoder track;
        for (const TruckPose& pose : run.poses) {
            track.Write(out, Fixed(pose.rotation[component], kQuatSteps));
        }
    }

    out.U8(static_cast<std::uint8_t>(run.end.outcome));
    out.F32(run.end.timeLeft);
    // This repeats the number of frames written above, and ReadEnd refuses the run unless the two
    // agree. Whoever fills in the end must keep it equal to frames.size().
    out.Var(run.end.frames);
    WritePoseExact(out, run.end.pose);
    out.U64(run.end.truckHash);
}

// A count read from the body, refused above `ceiling`.
bool Count(ByteReader& in, std::size_t ceiling, std::size_t& count, const char* what,
           std::string& error) {
    // The value stays 64 bits wide until it has passed the ceiling, so narrowing it cannot turn an
    // absurd count into a small one. Callers resize only after this returns true.
    const std::uint64_t value = in.Var();
    if (!in.ok()) {
        error = std::string("the run ends before its ") + what;
        return false;
    }
    if (value > ceiling) {
        error = "the run claims " + std::to_string(value) + " " + what + " (at most " +
                std::to_string(ceiling) + ")";
        return false;
    }
    count = static_cast<std::size_t>(value);
    return true;
}

// True means the bytes ran out, hence the negation where the section readers return it. They ask
// once after a whole section instead of after each value.
bool Truncated(const ByteReader& in, const char* what, std::string& error) {
    if (in.ok()) {
        return false;
    }
    error = std::string("the run ends inside its ") + what;
    return true;
}

bool ReadFrames(ByteReader& in, RunRecording& run, std::string& error) {
    std::size_t count = 0;
    if (!Count(in, RunCodec::kMaxFrames, count, "frames", error)) {
        return false;
    }
    // Every frame takes at least a byte, so a count above what is left is a lie.
    if (count > in.left()) {
        error = "the run claims more frames than it holds";
        return false;
    }
    run.frames.resize(count);
    std::int64_t micros = 0;
    for (RunFrame& frame : run.frames) {
        // The running sum was between 0 and UINT32_MAX before this step, so even an extreme
        // difference wraps to a negative number at worst and is refused below.
        micros = WrapAdd(micros, in.SignedVar());
        if (micros < 0 || micros > UINT32_MAX) {
            error = "a frame's time is out of range";
            return false;
        }
        frame.micros = static_cast<std::uint32_t>(micros);
    }
    for (std::size_t i = 0; i < count && in.ok();) {
        const std::uint64_t same = in.Var();
        const float scale = in.F32();
        // A zero length would never move the loop on, and one above count - i would write past the
        // frames: with 5 frames and 3 filled, 4 more is refused. Writing the test as !(scale >= 0)
        // also catches a NaN.
        if (same == 0 || same > count - i || !(scale >= 0) || !std::isfinite(scale)) {
            error = "the frames' time scales do not fit the frames";
            return false;
        }
        for (std::uint64_t k = 0; k < same; ++k) {
            run.frames[i++].timeScale = scale;
        }
    }
    return !Truncated(in, "frames", error);
}

bool ReadEvents(ByteReader& in, RunRecording& run, std::string& error) {
    std::size_t count = 0;
    if (!Count(in, RunCodec::kMaxEvents, count, "events", error)) {
        return false;
    }
    run.events.resize(count);
    std::uint64_t frame = 0;
    for (RunEvent& event : run.events) {
        frame += in.Var();
        const std::uint8_t kind = in.U8();
        // The frame may equal frames.size(), one past the last index. The kind is compared as a
        // number before it is cast to the enum, and a new kind of event has to be let through here
        // too.
        if (frame > run.frames.size() ||
            kind != static_cast<std::uint8_t>(RunEvent::Kind::ObjectiveClosed)) {
            error = "an event is not one this game records";
            return false;
        }
        event.frame = static_cast<std::uint32_t>(frame);
        event.kind = static_cast<RunEvent::Kind>(kind);
    }
    return !Truncated(in, "events", error);
}

bool ReadControls(ByteReader& in, RunRecording& run, std::string& error) {
    std::size_t count = 0;
    if (!Count(in, RunCodec::kMaxSteps, count, "fixed steps", error)) {
        return false;
    }
    // A step takes at least four bytes: throttle, brake, steering and handbrake. The division
    // rounds down and one is added, so 10 bytes left allow 3 steps. This only bounds the memory
    // taken; a real shortage shows up in the reads that follow.
    if (count > in.left() / 4 + 1) {
        error = "the run claims more fixed steps than it holds";
        return false;
    }
    run.controls.resize(count);
    for (TruckControl& control : run.controls) {
        control.throttle = in.U8() / 255.0f;
    }
    for (TruckControl& control : run.controls) {
        control.brake = in.U8() / 255.0f;
    }
    TrendCoder trend;
    for (TruckControl& control : run.controls) {
        const std::int64_t steer = trend.Read(in);
        // The same limits as a steering of -1 to 1 after scaling. A value beyond them would be
        // written by the encoder but refused here, so recorded steering has to stay within that
        // range.
        if (steer < -32767 || steer > 32767) {
            error = "a steering value is out of range";
            return false;
        }
        control.steer = static_cast<float>(steer) / kQuatSteps;
    }
    for (TruckControl& control : run.controls) {
        const std::uint8_t handbrake = in.U8();
        if (handbrake > 1) {
            error = "a handbrake value is out of range";
            return false;
        }
        control.handbrake = handbrake == 1;
    }
    return !Truncated(in, "controls", error);
}

bool ReadPoses(ByteReader& in, RunRecording& run, std::string& error) {
    std::size_t count = 0;
    // Derived from the ceiling on steps, so raising kMaxSteps or recording poses more often lifts
    // this one as well.
    const std::size_t ceiling = RunCodec::kMaxSteps / RunRecording::kPoseEverySteps + 1;
    if (!Count(in, ceiling, count, "poses", error)) {
        return false;
    }
    // Seven columns, three for position and four for rotation, take at least a byte each per pose.
    if (count > in.left() / 7 + 1) {
        error = "the run claims more poses than it holds";
        return false;
    }
    run.poses.resize(count);
    for (int axis = 0; axis < 3; ++axis) {
        TrendCoder track;
        for (TruckPose& pose : run.poses) {
            const std::int64_t value = track.Read(in);
            // Whole numbers up to 16,777,216 fit a float exactly, so within this limit the cast
            // below loses nothing and only the division rounds.
            if (value < -kMaxCoordinateMm || value > kMaxCoordinateMm) {
                error = "a pose is outside the county";
                return false;
            }
            pose.position[axis] = static_cast<float>(value) / kMillimetres;
        }
    }
    for (int component = 0; component < 4; ++component) {
        TrendCoder track;
        for (TruckPose& pose : run.poses) {
            const std::int64_t value = track.Read(in);
            if (value < -32767 || value > 32767) {
                error = "a pose's rotation is out of range";
                return false;
            }
            pose.rotation[component] = static_cast<float>(value) / kQuatSteps;
        }
    }
    for (const TruckPose& pose : run.poses) {
        const float length = glm::length(pose.rotation);
        // Rounding to steps moves a unit quaternion's length only slightly, so the band is
        // generous. It mainly refuses four components that are each in range but make no rotation
        // together, such as all zeros.
        if (!(length > 0.9f && length < 1.1f)) {
            error = "a pose's rotation is not a rotation";
            return false;
        }
    }
    return !Truncated(in, "poses", error);
}

bool ReadEnd(ByteReader& in, RunRecording& run, std::string& error) {
    const std::uint8_t outcome = in.U8();
    run.end.timeLeft = in.F32();
    const std::uint64_t frames = in.Var();
    run.end.pose = ReadPoseExact(in);
    run.end.truckHash = in.U64();
    // Asked before the value checks, so those judge only numbers that were really in the bytes.
    if (Truncated(in, "end", error)) {
        return false;
    }
    // Takes TimeUp as the highest outcome; one numbered above it would be refused until this test
    // is changed.
    if (outcome > static_cast<std::uint8_t>(RunOutcome::TimeUp)) {
        error = "the run's outcome is not one this game knows";
        return false;
    }
    if (frames != run.frames.size()) {
        error = "the run's end does not match its frames";
        return false;
    }
    if (!std::isfinite(run.end.timeLeft) || !Finite(run.end.pose.position) ||
        !Finite(run.end.pose.rotation)) {
        error = "the run's end is not a number";
        return false;
    }
    run.end.outcome = static_cast<RunOutcome>(outcome);
    run.end.frames = static_cast<std::uint32_t>(frames);
    return true;
}

bool ReadBody(std::string_view body, RunRecording& run, std::string& error) {
    ByteReader in(body);
    const std::uint64_t level = in.Var();
    const std::uint64_t nameLength = in.Var();
    // The length is checked before the name is read. If the bytes have already run out, the
    // heading check below reports that instead.
    if (in.ok() && nameLength > RunCodec::kMaxVehicleName) {
        error = "the run's vehicle name is " + std::to_string(nameLength) +
                " bytes long (at most " + std::to_string(RunCodec::kMaxVehicleName) + ")";
        return false;
    }
    run.vehicle = in.Bytes(static_cast<std::size_t>(nameLength));
    // An odd control mode is pulled into range rather than refused: 5000 is read as 1000.
    run.controlMode = static_cast<int>(std::clamp<std::int64_t>(in.SignedVar(), -1000, 1000));
    run.seed = in.U64();
    run.content = in.U64();
    run.startStep = in.SignedVar();
    if (Truncated(in, "heading", error)) {
        return false;
    }
    if (level > RunCodec::kMaxLevel) {
        error = "the run names level " + std::to_string(level) + ", which no game has";
        return false;
    }
    run.level = static_cast<int>(level);
    if (run.vehicle.empty()) {
        error = "the run names no vehicle";
        return false;
    }
    // The order is that of WriteBody, and it matters for the checks too: events and the end are
    // held against the frames already read. The first failure stops the chain and keeps its own
    // error.
    if (!ReadFrames(in, run, error) || !ReadEvents(in, run, error) ||
        !ReadControls(in, run, error) || !ReadPoses(in, run, error) || !ReadEnd(in, run, error)) {
        return false;
    }
    // Besides the recorded steps, -1 and the position just after the last step are accepted. The
    // check has to wait until the controls are read.
    if (run.startStep < -1 || run.startStep > static_cast<std::int64_t>(run.controls.size())) {
        error = "the run's start is outside its steps";
        return false;
    }
    if (in.left() != 0) {
        error = "the run has " + std::to_string(in.left()) + " bytes after its end";
        return false;
    }
    return true;
}

}  // namespace

// An empty string means packing failed; ReplayStore::Offer tests for that before storing anything.
std::string RunCodec::Encode(const RunRecording& run) {
    ByteWriter body;
    WriteBody(body, run);
    return PackBody(body.bytes());
}

std::string RunCodec::PackBody(std::string_view raw) {
    // compressBound gives the largest size the packed bytes can need. compress2 then overwrites
    // packedSize with the size it used, and the string is trimmed to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};  // only when out of memory
    }
    packed.resize(packedSize);

    ByteWriter out;
    out.Raw(kMagic);
    out.U32(kVersion);
    out.U32(static_cast<std::uint32_t>(packed.size()));
    out.U32(static_cast<std::uint32_t>(raw.size()));
    out.U32(Crc(raw));
    out.Raw(packed);
    return out.Take();
}

bool RunCodec::Decode(std::string_view bytes, RunRecording& run, std::string& error) {
    run = RunRecording{};
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
        error = "not a recorded run (no LHRUN mark)";
        return false;
    }
    if (bytes.size() < kHeaderBytes) {
        error = "the recorded run is cut short in its header";
        return false;
    }
    ByteReader header(bytes.substr(kMagic.size(), kHeaderBytes - kMagic.size()));
    const std::uint32_t version = header.U32();
    const std::uint32_t packedSize = header.U32();
    const std::uint32_t rawSize = header.U32();
    const std::uint32_t crc = header.U32();
    // Tested before the sizes are put to use, because another version may give the fields after it
    // another meaning.
    if (version != kVersion) {
        error = "a recorded run of version " + std::to_string(version) + "; this game reads " +
                std::to_string(kVersion);
        return false;
    }
    if (rawSize > kMaxBodyBytes) {
        error = "the recorded run claims " + std::to_string(rawSize) + " bytes (at most " +
                std::to_string(kMaxBodyBytes) + ")";
        return false;
    }
    // The header length was checked above, so the subtraction cannot wrap. Both missing and extra
    // bytes are refused.
    if (bytes.size() - kHeaderBytes != packedSize) {
        error = "the recorded run is " + std::to_string(bytes.size() - kHeaderBytes) +
                " bytes long where its header says " + std::to_string(packedSize) +
                " (cut short or joined)";
        return false;
    }
    std::string raw(rawSize, '\0');
    // Goes in as the room available and comes out as the bytes written, so a body that unpacks to
    // less than the header promised is caught as well.
    uLongf unpacked = rawSize;
    const int status =
        uncompress(reinterpret_cast<Bytef*>(raw.data()), &unpacked,
                   reinterpret_cast<const Bytef*>(bytes.data() + kHeaderBytes), packedSize);
    if (status != Z_OK || unpacked != rawSize) {
        error = "the recorded run is damaged (it does not unpack)";
        return false;
    }
    if (Crc(raw) != crc) {
        error = "the recorded run is damaged (checksum mismatch)";
        return false;
    }
    // A matching checksum shows only that the body is the one that was packed. PackBody wraps any
    // bytes it is given, so ReadBody still has to check every section.
    if (!ReadBody(raw, run, error)) {
        error = "the recorded run is damaged: " + error;
        return false;
    }
    return true;
}

}  // namespace lockhaul
