/*
 * Collects targeting flags in a builder, copies them into a request and writes them out as text
 * for the record.
 */
#include "platform/adnet/ad_request.hpp"

#include <utility>

namespace lockhaul::adnet {

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId) {
    if (!deviceId.empty()) {
        testDevices_.push_back(std::move(deviceId));
    }
    return *this;
}

AdRequest::Builder& AdRequest::Builder::TagForChildDirectedTreatment(bool childDirected) {
    childDirected_ = childDirected;
    return *this;
}

// The fields are copied, not moved, so later changes to the builder do not reach a request already
// built.
AdRequest AdRequest::Builder::Build() const {
    AdRequest request;
    request.testDevices_ = testDevices_;
    request.childDirected_ = childDirected_;
    return request;
}

std::string AdRequest::Describe() const {
    std::string text;
    for (const std::string& device : testDevices_) {
        text += " test-device=" + device;
    }
    // This asks whether the tag was set, not what it holds, so an explicit false is still written.
    if (childDirected_) {
        text += *childDirected_ ? " child-directed=true" : " child-directed=false";
    }
    return text;
}

}  // namespace lockhaul::adnet
