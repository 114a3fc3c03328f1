#pragma once

#include <cstddef>
#include <string>

namespace lockhaul::testing {

/// Counts the heap allocations (malloc family and operator new) made between Start and Stop, on
/// any thread, and keeps the call stack of each distinct allocation site seen meanwhile. Recording
/// allocates nothing: the stacks go into fixed tables. Only one counter runs at a time.
///
/// The hooks replace the allocator of the whole program, so this works only in a binary of its
/// own and not under AddressSanitizer (which owns malloc there); `available()` says which.
class AllocationCounter {
public:
    static constexpr int kMaxSites = 64;
    static constexpr int kMaxFrames = 24;

    /// Whether this build counts at all.
    static bool available();

    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    void Start();
    void Stop();

    /// Allocations counted while running.
    long long count() const;
    /// Distinct call stacks among them (at most kMaxSites are kept; the rest only count).
    int sites() const;
    /// Every kept site with its count, each frame named (demangled) with its module and offset
    /// for addr2line. Call after Stop: this allocates.
    std::string Describe() const;
};

}  // namespace lockhaul::testing
