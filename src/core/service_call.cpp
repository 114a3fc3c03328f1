/*
 * Logs a missing service once for each pair of service and calling component. ReportMissing looks
 * the pair up in a list that lasts for the whole process, and on a new pair prunes dead callers,
 * records it and writes the line.
 */
#include "core/service_call.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Index and generation together identify a caller, so a reused index with a new generation counts
// as someone new. The step is not part of the key: a second step missing the same service stays
// silent.
struct ReportedMiss {
    std::type_index service;
    uint32_t callerIndex;
    uint32_t callerGeneration;
};

// Only touched on the missing-service path; entries of dead callers are dropped as new ones come.
std::vector<ReportedMiss>& Reported() {
    static std::vector<ReportedMiss> reported;
    return reported;
}

std::string NameOf(std::type_index type) {
    const TypeInfo* info = Registry::Find(type);
    return info ? info->name : std::string(type.name());
}

// A caller of a type scene files cannot name (a test's own component) goes by its object's name.
std::string CallerName(const Component& caller) {
    // typeid on the reference yields the caller's actual class, not Component.
    const TypeInfo* info = Registry::Find(std::type_index(typeid(caller)));
    return info ? info->name : caller.gameObject().name();
}

std::string MissingLine(const Component& caller, std::type_index service, std::string_view step) {
    return CallerName(caller) + ": no " + NameOf(service) + " is registered; " + std::string(step) +
           " skipped";
}

}  // namespace

void ServiceCall::ReportMissing(const Component& caller, std::type_index service,
                                std::string_view step) {
    std::vector<ReportedMiss>& reported = Reported();
    const auto sameMiss = [&](const ReportedMiss& miss) {
        return miss.service == service && miss.callerIndex == caller.handleIndex() &&
               miss.callerGeneration == caller.handleGeneration();
    };
    if (std::any_of(reported.begin(), reported.end(), sameMiss)) {
        return;
    }
    // Pruning follows the duplicate check, so a repeated miss costs only the search.
    std::erase_if(reported, [](const ReportedMiss& miss) {
        return HandleTable::Lookup(miss.callerIndex, miss.callerGeneration) == nullptr;
    });
    reported.push_back({service, caller.handleIndex(), caller.handleGeneration()});
    Log::Error(MissingLine(caller, service, step));
}

}  // namespace lockhaul
