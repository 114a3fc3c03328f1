#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/ref.hpp"

namespace lockhaul {

/// The registered instance of a service, or an exception naming the missing service. Screens call
/// the persistent services through this, so that a scene started on its own (without the first
/// scene's services) fails with a readable error line instead of following an empty handle.
template <class T>
T& RequiredInstance(const Ref<T>& instance, std::string_view typeName) {
    T* service = instance.Get();
    if (!service) {
        throw std::runtime_error(std::string(typeName) + " has no registered instance");
    }
    return *service;
}

}  // namespace lockhaul
