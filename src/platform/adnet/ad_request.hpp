#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lockhaul::adnet {

/// The targeting of one load on the primary network: test devices and the child-directed tag.
/// Made with AdRequest::Builder; a default-made request is a plain one (nothing set).
class AdRequest {
public:
    class Builder {
    public:
        /// Adds a device that is to receive test ads; an empty id is ignored.
        Builder& AddTestDevice(std::string deviceId);
        /// Sets the child-directed treatment tag; the last call wins.
        Builder& TagForChildDirectedTreatment(bool childDirected);
        /// The request as built so far; the builder may go on being used.
        AdRequest Build() const;

    private:
        std::vector<std::string> testDevices_;
        std::optional<bool> childDirected_;
    };

    AdRequest() = default;

    /// The test devices, in the order added.
    const std::vector<std::string>& TestDevices() const { return testDevices_; }
    /// The child-directed tag; nothing when the request never set it.
    std::optional<bool> ChildDirected() const { return childDirected_; }
    /// The set flags as the ads record writes them after the unit id, each with a leading space
    /// (" test-device=ID child-directed=false"); empty for a plain request.
    std::string Describe() const;

private:
    std::vector<std::string> testDevices_;
    std::optional<bool> childDirected_;
};

}  // namespace lockhaul::adnet
