#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/engine/registry.hpp"

namespace lockhaul::ui_detail {

/// A registered field read and written through a component's getter and setter, for widget
/// state that must stay consistent when set (a clamped fill amount, a label kept in step with
/// its text). Scene files and the driver see it as a plain field of kind T.
template <class T, class C, class Getter, class Setter>
FieldInfo Property(const char* name, Getter getter, Setter setter) {
    static_assert(std::is_base_of_v<Component, C>, "properties belong to components");
    FieldInfo info;
    info.name = name;
    info.set = [setter](void* owner, const Json& value, LoadContext& context) -> std::string {
        T read{};
        std::string error = FieldTraits<T>::Read(value, read, context);
        if (error.empty()) {
            (static_cast<C*>(static_cast<Component*>(owner))->*setter)(std::move(read));
        }
        return error;
    };
    info.get = [getter](const void* owner) -> Json {
        const C* object = static_cast<const C*>(static_cast<const Component*>(owner));
        return FieldTraits<T>::Write((object->*getter)());
    };
    return info;
}

}  // namespace lockhaul::ui_detail
