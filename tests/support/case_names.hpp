#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/math.hpp"

namespace lockhaul::testing {

/// Names the cases of a parameterized suite "Case0", "Case1", ... in table order: stable from
/// build to build, unlike names printed from a case's bytes.
struct CaseIndexName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return "Case" + std::to_string(info.index);
    }
};

/// Names an int case by its value: "50", "Minus5".
inline std::string IntCaseName(const ::testing::TestParamInfo<int>& info) {
    return info.param < 0 ? "Minus" + std::to_string(-static_cast<long long>(info.param))
                          : std::to_string(info.param);
}

/// `text` as a case name: letters and digits kept, every other character written as '_'.
inline std::string NameFrom(const std::string& text) {
    std::string name;
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name.empty() ? "Empty" : name;
}

/// A vector as "(x, y, z)", for the printers of parameter tables.
inline std::ostream& operator<<(std::ostream& out, const Vec3& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace lockhaul::testing
