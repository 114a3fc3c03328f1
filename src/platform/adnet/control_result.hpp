#pragma once

#include <string>
#include <utility>

namespace lockhaul::adnet {

/// The outcome of a control command: success, or the reason it did nothing ("nothing waiting"),
/// for the automation driver to answer `error REASON`.
struct ControlResult {
    std::string error;  // empty on success

    bool Succeeded() const { return error.empty(); }
    static ControlResult Success() { return {}; }
    static ControlResult Failure(std::string reason) { return ControlResult{std::move(reason)}; }
};

}  // namespace lockhaul::adnet
