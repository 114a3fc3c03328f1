#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lockhaul::testing {

/// A class that scene files, named calls and the automation driver reach by name: the fields and
/// operations they use and whether it keeps a class-wide instance.
struct RegisteredType {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> operations;
    bool hasInstance;
};

/// Checks that `expected.name` is registered as a component scene files can create, with every
/// listed field and operation and an instance exactly when `hasInstance`.
void ExpectRegistered(const RegisteredType& expected);

/// The case's class name, for parameterized test names.
std::string RegisteredTypeName(const ::testing::TestParamInfo<RegisteredType>& info);

/// Prints the class name in test listings instead of the raw bytes.
void PrintTo(const RegisteredType& type, std::ostream* out);

}  // namespace lockhaul::testing
