#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/run_recording.hpp"

namespace lockhaul {

/// The byte form of a RunRecording: "LHRUN" and a version, the lengths of the packed and the
/// unpacked body, a CRC-32 of the unpacked body, then the body deflated (zlib). The body keeps
/// each kind of value in a column of its own, delta-coded in variable-length integers, so that a
/// steady stretch packs to almost nothing.
///
/// Decode checks every length against a ceiling before it makes room for anything, so damaged,
/// truncated, foreign or absurd bytes give a clear error, never a crash or a huge allocation.
class RunCodec {
public:
    static constexpr std::uint32_t kVersion = 1;
    /// Ceilings a real run stays far below (an hour at 240 frames a second).
    static constexpr std::size_t kMaxFrames = 864000;
    static constexpr std::size_t kMaxSteps = 180000;
    static constexpr std::size_t kMaxEvents = 64;
    static constexpr std::size_t kMaxBodyBytes = 16u << 20;
    static constexpr std::size_t kMaxVehicleName = 64;
    static constexpr int kMaxLevel = 255;

    RunCodec() = delete;

    static std::string Encode(const RunRecording& run);
    /// Fills `run` from `bytes`; false with `error` set (one line, for a log or a player) when
    /// they are not a whole run of this version. `run` is unspecified after a failure.
    static bool Decode(std::string_view bytes, RunRecording& run, std::string& error);

    /// Wraps an unpacked body in the header and deflates it (Encode's last step; the fuzzer and
    /// the tests make bodies of their own with it).
    static std::string PackBody(std::string_view body);
};

}  // namespace lockhaul
