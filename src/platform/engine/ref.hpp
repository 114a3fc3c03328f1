#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/engine/object.hpp"

namespace lockhaul {

/// A weak handle to an engine object (slot index + generation). It tests false once the object is
/// destroyed, so a stale handle is caught instead of followed. T may be incomplete where a Ref is
/// declared (`static inline Ref<T> Instance;` inside T).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    /// The object, or null when empty or destroyed.
    T* Get() const {
        Object* object = HandleTable::Lookup(index_, generation_);
        return object ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset(T* object = nullptr) {
        if (object) {
            const Object* base = object;
            index_ = base->handleIndex();
            generation_ = base->handleGeneration();
        } else {
            index_ = 0;
            generation_ = 0;
        }
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace lockhaul
