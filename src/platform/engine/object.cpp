/*
 * Keeps live objects in a process-wide slot table, so that a handle is looked up instead of a bare
 * pointer being followed. The constructor reuses a freed slot or appends one, the destructor
 * clears and frees it, and Lookup returns an object only if the generation still matches.
 */
#include "platform/engine/object.hpp"

namespace lockhaul {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 is never used, so a default Ref is always empty
    return slots;
}

std::vector<uint32_t>& HandleTable::FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}

std::size_t HandleTable::SlotCount() {
    return Slots().size();
}

Object* HandleTable::Lookup(uint32_t index, uint32_t generation) {
    auto& slots = Slots();
    if (index == 0 || index >= slots.size()) {
        return nullptr;
    }
    const Slot& slot = slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

Object::Object() {
    auto& slots = HandleTable::Slots();
    auto& free = HandleTable::FreeSlots();
    if (free.empty()) {
        handleIndex_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    } else {
        handleIndex_ = free.back();
        free.pop_back();
    }
    slots[handleIndex_].object = this;
    handleGeneration_ = slots[handleIndex_].generation;
}

Object::~Object() {
    auto& slot = HandleTable::Slots()[handleIndex_];
    slot.object = nullptr;
    // A handle (5, 1) stops matching here, as slot 5 moves to generation 2 before the next object
    // takes it.
    ++slot.generation;
    HandleTable::FreeSlots().push_back(handleIndex_);
}

}  // namespace lockhaul
