/*
 * Counts heap allocations by replacing malloc, its relatives and operator new for the whole
 * program, and groups them by call stack. Each allocating entry point passes through Record, which
 * does nothing unless counting is on, and then hands the request to glibc. The flag, the total and
 * the site table are shared by the whole process, so every AllocationCounter object works on the
 * same data. Stop only lowers the flag, so the results stay readable until the next Start resets
 * them.
 */
#include "steady_frame/allocation_counter.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifndef LOCKHAUL_NO_ALLOCATOR_HOOK
// glibc's own allocator, under the names it exports for programs that wrap malloc.
extern "C" {
// Forwarding to these names, not to malloc and free, keeps the replacements below from calling
// themselves without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}
#endif

namespace lockhaul::testing {
namespace {

struct Site {
    uint64_t hash;
    long long count;
    int depth;
    void* frames[AllocationCounter::kMaxFrames];
};

std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;
Site siteTable[AllocationCounter::kMaxSites];
int siteCount = 0;
// Set while this thread records a site: backtrace itself may allocate on its first use.
thread_local bool recording = false;

// The hash alone identifies a site: Record never compares the frames, so two stacks with equal
// hashes share one row. The order of the frames matters, since each is mixed in before the
// multiplication.
uint64_t HashFrames(void* const* frames, int depth) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the return addresses
    for (int i = 0; i < depth; ++i) {
        hash = (hash ^ reinterpret_cast<uintptr_t>(frames[i])) * 1099511628211ull;
    }
    return hash;
}

// Unused where the hooks are left out (the sanitizer builds).
[[maybe_unused]] void Record() {
    if (!counting.load(std::memory_order_relaxed) || recording) {
        return;
    }
    // Must be set before backtrace: an allocation made inside it comes back here on the same
    // thread and has to return at once, uncounted.
    recording = true;
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* frames[AllocationCounter::kMaxFrames];
    const int depth = backtrace(frames, AllocationCounter::kMaxFrames);
    const uint64_t hash = HashFrames(frames, depth);
    // Spins instead of blocking. The acquire here pairs with the release below, so a thread
    // entering sees the rows the previous holder wrote.
    while (tableLock.test_and_set(std::memory_order_acquire)) {
    }
    int i = 0;
    while (i < siteCount && siteTable[i].hash != hash) {
        ++i;
    }
    if (i < siteCount) {
        ++siteTable[i].count;
    } else if (siteCount < AllocationCounter::kMaxSites) {
        // With the table full neither branch runs: the allocation is in the total but in no row,
        // and Describe reports that difference.
        Site& site = siteTable[siteCount++];
        site.hash = hash;
        site.count = 1;
        site.depth = depth;
        // Copies just the filled part. Slots past depth may hold frames of an earlier count, so
        // readers must stop at depth.
        std::memcpy(site.frames, frames, sizeof(void*) * static_cast<size_t>(depth));
    }
    tableLock.clear(std::memory_order_release);
    recording = false;
}

std::string Demangled(const char* name) {
    int status = 0;
    // The demangler returns a malloc'ed buffer that the caller must free, or null when the name is
    // not a mangled one. In that case the name is returned unchanged and the free of null does
    // nothing.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : name;
    std::free(readable);
    return out;
}

std::string Hex(uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%zx", static_cast<size_t>(value));
    return text;
}

}  // namespace

#ifdef LOCKHAUL_NO_ALLOCATOR_HOOK
// No hook calls Record in this build, so a count of zero would prove nothing; tests ask here first
// and skip.
bool AllocationCounter::available() {
    return false;
}
#else
bool AllocationCounter::available() {
    return true;
}
#endif

AllocationCounter::AllocationCounter() {
    // backtrace loads its unwinder on first use, which allocates: do that now, not while counting.
    void* frames[4];
    backtrace(frames, 4);
}

// Lowers the flag even when a scope is left early, so that later allocations in the process are
// not recorded.
AllocationCounter::~AllocationCounter() {
    Stop();
}

void AllocationCounter::Start() {
    allocations = 0;
    siteCount = 0;
    // Raised last: an allocation recorded before the two resets would be wiped out by them.
    counting = true;
}

void AllocationCounter::Stop() {
    counting = false;
}

long long AllocationCounter::count() const {
    return allocations.load();
}

// May be lower than count(), since repeated allocations from one stack share a row.
int AllocationCounter::sites() const {
    return siteCount;
}

std::string AllocationCounter::Describe() const {
    std::string out;
    for (int s = 0; s < siteCount; ++s) {
        const Site& site = siteTable[s];
        out += "site " + std::to_string(s + 1) + ": " + std::to_string(site.count) +
               " allocation(s)\n";
        // The first frames are this counter and the allocator itself; the stack ends at the
        // test framework, which is left out.
        for (int f = 0; f < site.depth; ++f) {
            // Zeroed so that dli_fname is null when dladdr finds no module; the frame is then
            // printed as a bare address.
            Dl_info info{};
            const uintptr_t address = reinterpret_cast<uintptr_t>(site.frames[f]);
            std::string name = "?";
            if (dladdr(site.frames[f], &info) && info.dli_sname) {
                // The distance from the start of the symbol: an address of 0x1234 in a function at
                // 0x1200 prints as "+ 0x34".
                name = Demangled(info.dli_sname) + " + " +
                       Hex(address - reinterpret_cast<uintptr_t>(info.dli_saddr));
            }
            // The prefix test does not match lockhaul::testing, so the project's own test frames
            // are still printed. The second pattern, with its leading space, catches framework
            // functions whose demangled name begins with a return type.
            if (name.starts_with("testing::") || name.find(" testing::internal::") != name.npos) {
                break;
            }
            out += "  #" + std::to_string(f) + " ";
            if (info.dli_fname) {
                out += name;
                // Offsets into the module, for `addr2line -f -C -e <module> <offset>` (the
                // return address: the call is just before it).
                out += "  (" + std::string(info.dli_fname) + " " +
                       Hex(address - reinterpret_cast<uintptr_t>(info.dli_fbase)) + ")";
            } else {
                out += Hex(address);
            }
            out += "\n";
        }
    }
    const long long kept = [&] {
        long long sum = 0;
        for (int s = 0; s < siteCount; ++s) {
            sum += siteTable[s].count;
        }
        return sum;
    }();
    if (siteCount > 0) {
        out +=
            "(a frame named ? is a function local to its file: addr2line -f -C -e <module> "
            "<offset> names it)\n";
    }
    // With 70 allocations counted and 66 of them in kept rows, this reports 4.
    if (kept < allocations.load()) {
        out += std::to_string(allocations.load() - kept) +
               " allocation(s) at sites beyond the first " + std::to_string(kMaxSites) + "\n";
    }
    return out;
}

}  // namespace lockhaul::testing

#ifndef LOCKHAUL_NO_ALLOCATOR_HOOK
// The replaced allocator: each entry point counts, then hands over to glibc's.
using lockhaul::testing::Record;

extern "C" {
void* malloc(size_t size) {
    Record();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Record();
    return __libc_calloc(count, size);
}
// Counts one allocation per call, whether the block grows in place, moves or is new.
void* realloc(void* pointer, size_t size) {
    Record();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    Record();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Record();
    return __libc_memalign(alignment, size);
}
// Reports failure through the return value and leaves *out untouched then.
int posix_memalign(void** out, size_t alignment, size_t size) {
    Record();
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer) {
        return ENOMEM;
    }
    *out = pointer;
    return 0;
}
// Not counted, but replaced along with the rest so that blocks go back to the allocator they came
// from.
void free(void* pointer) {
    __libc_free(pointer);
}
}

// operator new goes through the counted malloc; aligned ones through memalign.
void* operator new(size_t size) {
    // A request for 0 bytes becomes 1, because malloc(0) may return null, which would be taken
    // here for lack of memory.
    if (void* pointer = malloc(size ? size : 1)) {
        return pointer;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    // Delegates instead of allocating by itself, so an array is counted once.
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t alignment) {
    if (void* pointer = memalign(static_cast<size_t>(alignment), size ? size : 1)) {
        return pointer;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* pointer) noexcept {
    free(pointer);
}
void operator delete[](void* pointer) noexcept {
    free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    free(pointer);
}
// Blocks from memalign are released by plain free, so the alignment is not needed.
void operator delete(void* pointer, std::align_val_t) noexcept {
    free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    free(pointer);
}
void operator delete(void* pointer, size_t, std::align_val_t) noexcept {
    free(pointer);
}
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept {
    free(pointer);
}
#endif
