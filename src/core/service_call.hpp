#pragma once

#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// The one way game code calls a service through its registered `Instance` (the persistent
/// services of the first scene, or a scene's own timer and outcome controller). A scene started on
/// its own has no persistent services; then the step is skipped, one error line says so, and the
/// caller goes on with its other steps. Nothing is thrown.
class ServiceCall {
public:
    ServiceCall() = delete;

    /// Runs `call(service)` on the registered instance and returns true; with none registered,
    /// returns false and reports the skipped `step` for `caller`.
    template <class T, class Call>
    static bool Run(const Component& caller, const Ref<T>& instance, std::string_view step,
                    Call&& call) {
        if (T* service = instance.Get()) {
            std::forward<Call>(call)(*service);
            return true;
        }
        ReportMissing(caller, typeid(T), step);
        return false;
    }

private:
    /// Writes "<caller>: no <service> is registered; <step> skipped" once per service and living
    /// caller: a caller that asks every frame does not flood the log, and a new caller (the next
    /// visit of a scene) reports again.
    static void ReportMissing(const Component& caller, std::type_index service,
                              std::string_view step);
};

}  // namespace lockhaul
