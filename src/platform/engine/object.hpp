#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lockhaul {

/// Base of everything a `Ref` can point at (objects, components, transforms). Each instance owns a
/// slot in the process-wide handle table; the slot's generation changes when the instance dies,
/// so every handle to it tests false from then on.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return handleIndex_; }
    uint32_t handleGeneration() const { return handleGeneration_; }

private:
    uint32_t handleIndex_;
    uint32_t handleGeneration_;
};

/// The process-wide table of live objects, indexed by slot. Main thread only.
class HandleTable {
public:
    /// The live object in `index` when its generation is still `generation`, else null.
    static Object* Lookup(uint32_t index, uint32_t generation);
    /// Slots ever made (live or free for reuse): a long run's high-water mark of live objects.
    static std::size_t SlotCount();

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeSlots();
};

}  // namespace lockhaul
