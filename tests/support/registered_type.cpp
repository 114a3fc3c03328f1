/*
 * Looks a class up by name in the registry and checks what is registered for it, with the class
 * name labelling the tests and failures.
 */
#include "support/registered_type.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul::testing {

void ExpectRegistered(const RegisteredType& expected) {
    const TypeInfo* info = Registry::Find(expected.name);
    // Fatal, because the checks below read through `info`.
    ASSERT_NE(info, nullptr) << expected.name;
    ASSERT_TRUE(info->create) << "a component scene files can create";
    for (const std::string& field : expected.fields) {
        EXPECT_NE(info->FindField(field), nullptr) << expected.name << "." << field;
    }
    for (const std::string& operation : expected.operations) {
        EXPECT_NE(info->FindOperation(operation), nullptr) << expected.name << "." << operation;
    }
    // Compares presence both ways: an unexpected instance fails too.
    EXPECT_EQ(static_cast<bool>(info->instance), expected.hasInstance);
}

std::string RegisteredTypeName(const ::testing::TestParamInfo<RegisteredType>& info) {
    return info.param.name;
}

void PrintTo(const RegisteredType& type, std::ostream* out) {
    *out << type.name;
}

}  // namespace lockhaul::testing
