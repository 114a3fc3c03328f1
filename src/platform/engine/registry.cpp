/*
 * Holds the table of registered types and converts between JSON and the values their fields,
 * operations and events use. MakeInfo sorts a type's members into a TypeInfo and Add stores it,
 * after which Find serves lookups by name or C++ type. The readers in field_detail return an empty
 * string on success and a message on failure, and callers put a key or an index in front to show
 * where it went wrong. ReadRecord and WriteRecord work through a type's fields, while ReadEvent
 * checks its bindings against the registered operations.
 */
#include "platform/engine/registry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/engine/log.hpp"
#include "platform/engine/quoted_value.hpp"

namespace lockhaul {
namespace {

struct Tables {
    // std::less<> allows lookup by string_view without building a string.
    std::map<std::string, TypeInfo, std::less<>> byName;
    // Points into the entries of byName. Map nodes stay in place when others are added, so these
    // pointers hold as long as no entry is erased.
    std::map<std::type_index, const TypeInfo*> byType;
};

// The tables are built on the first call, so a registration made while other globals are still
// being initialized finds them ready.
Tables& GetTables() {
    static Tables tables;
    return tables;
}

}  // namespace

// The pointer leads into this type's own vector, so changing the list of fields would invalidate
// it. Names are compared one by one and the first match wins.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& op : operations) {
        if (op.name == operationName) {
            return &op;
        }
    }
    return nullptr;
}

const TypeInfo* Registry::Find(std::string_view name) {
    auto& tables = GetTables();
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto& tables = GetTables();
    auto it = tables.byType.find(type);
    return it == tables.byType.end() ? nullptr : it->second;
}

// The order is by name, since byName is a sorted map, and does not depend on the order of
// registration.
std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : GetTables().byName) {
        out.push_back(&info);
    }
    return out;
}

// Splits the mixed member list by kind, keeping the given order within fields and operations. If
// several members carry an instance getter, the last one stays.
TypeInfo Registry::MakeInfo(const char* name, std::type_index type, std::vector<Member> members) {
    TypeInfo info;
    info.name = name;
    info.type = type;
    for (Member& member : members) {
        if (auto* f = std::get_if<FieldInfo>(&member)) {
            info.fields.push_back(std::move(*f));
        } else if (auto* op = std::get_if<OperationInfo>(&member)) {
            info.operations.push_back(std::move(*op));
        } else {
            info.instance = std::move(std::get<InstanceInfo>(member).get);
        }
    }
    return info;
}

void Registry::Add(TypeInfo info) {
    auto& tables = GetTables();
    // The name and type are copied out first, as info is moved into the map below and must not be
    // read after that.
    const std::string name = info.name;
    const std::type_index type = info.type;
    auto [it, inserted] = tables.byName.emplace(name, std::move(info));
    if (!inserted) {
        // Two registrations under one name are a programming error; keep the first.
        Log::Error("Registry: type '" + name + "' is registered twice");
        return;
    }
    // Reached only for a new name. If one C++ type is registered under two names, both names find
    // it, but the lookup by type gives the later entry.
    tables.byType[type] = &it->second;
}

// Converts by the kind the operation declares and never guesses: the string "5" is not an integer.
// On failure `out` keeps its old value. For Int, 3.0 is taken as 3, 2.5 is refused as not an
// integer, and 3000000000 is refused as out of range.
std::string Registry::ConvertArgument(const Json& value, ArgKind kind, OpArg& out) {
    switch (kind) {
        case ArgKind::None:
            // An operation without an argument drops whatever value was given, without an error.
            out = std::monostate{};
            return {};
        case ArgKind::Int: {
            if (!value.is_number()) {
                return "argument must be an integer";
            }
            long long whole = 0;
            std::string error = field_detail::ReadInteger(value, INT32_MIN, INT32_MAX, whole);
            if (!error.empty()) {
                // The two failures are told apart by their text, so ReadInteger has to return
                // exactly kNotAnInteger for a value that is not whole.
                return error == field_detail::kNotAnInteger
                           ? "argument must be an integer"
                           : "argument " + QuotedJson(value) +
                                 " is outside the 32-bit integer range";
            }
            // The cast selects the int alternative of OpArg, since long long is not one of its
            // types.
            out = static_cast<int>(whole);
            return {};
        }
        case ArgKind::Float: {
            if (!value.is_number()) {
                return "argument must be a number";
            }
            float number = 0;
            if (!field_detail::ReadFloat(value, number).empty()) {
                return "argument " + QuotedJson(value) + " is outside the float range";
            }
            out = number;
            return {};
        }
        case ArgKind::Bool:
            if (!value.is_boolean()) {
                return "argument must be true or false";
            }
            out = value.get<bool>();
            return {};
        case ArgKind::String:
            if (!value.is_string()) {
                return "argument must be a string";
            }
            out = value.get<std::string>();
            return {};
    }
    return "unknown argument kind";
}

// Keeps an exception from an operation from reaching the caller: it is logged with the component
// and operation name and becomes false. `result` may be null, and it is written only when the call
// succeeds.
bool Registry::SafeCall(const OperationInfo& operation, Component& target, const OpArg& argument,
                        Json* result) {
    try {
        Json value = operation.call(target, argument);
        if (result) {
            *result = std::move(value);
        }
        return true;
    } catch (const std::exception& e) {
        Log::Error(target.typeName() + "." + operation.name + ": " + e.what());
    } catch (...) {
        Log::Error(target.typeName() + "." + operation.name + ": unknown exception");
    }
    return false;
}

namespace field_detail {

const TypeInfo* FindRecord(std::type_index type) {
    return Registry::Find(type);
}

std::string TypeMismatch(const char* expected, const nlohmann::json& value) {
    return std::string("expected ") + expected + ", got " + QuotedJson(value);
}

std::string ReadInteger(const nlohmann::json& value, long long min, long long max, long long& out) {
    // Every check is made on the JSON number as written, before any conversion: an unsigned
    // value read as signed wraps, and a float cast to an integer out of its range is undefined.
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        // A negative max is tested first, because as unsigned it would turn into a huge number (-1
        // becomes 18446744073709551615) and let every value through.
        if (max < 0 || v > static_cast<unsigned long long>(max)) {
            return "integer " + QuotedJson(value) + " is out of range";
        }
        out = static_cast<long long>(v);
        return {};
    }
    // is_number_integer is also true for unsigned values, so the unsigned branch above has to come
    // first.
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        if (v < min || v > max) {
            return "integer " + QuotedJson(value) + " is out of range";
        }
        out = v;
        return {};
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Infinity equals its own floor, so it needs the second test; NaN already fails the first,
        // as it is unequal to itself.
        if (d != std::floor(d) || !std::isfinite(d)) {
            return kNotAnInteger;
        }
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) {
            return "integer " + QuotedJson(value) + " is out of range";
        }
        out = static_cast<long long>(d);
        return {};
    }
    return kNotAnInteger;
}

// The value must already be known to be a number, as get<double> throws on a string or null. Both
// callers here test is_number first.
std::string ReadFloat(const nlohmann::json& value, float& out) {
    const double d = value.get<double>();
    // Written as a negation so that NaN, for which each comparison is false, is refused too. 1e39
    // fails as well, since the largest float is about 3.4e38.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) {
        return "number " + QuotedJson(value) + " is out of the float range";
    }
    out = static_cast<float>(d);
    return {};
}

// `record` must point to an object of the type that `info` describes, because the setters receive
// it untyped. Fields that the JSON leaves out keep their values, and an unknown key is an error.
// Reading stops at the first error, but the fields set before it stay changed.
std::string ReadRecord(const TypeInfo& info, void* record, const nlohmann::json& value,
                       LoadContext& context) {
    if (!value.is_object()) {
        return TypeMismatch("an object", value);
    }
    for (const auto& [key, fieldValue] : value.items()) {
        const FieldInfo* field = info.FindField(key);
        if (!field) {
            return "'" + info.name + "' has no field '" + key + "'";
        }
        std::string error = field->set(record, fieldValue, context);
        if (!error.empty()) {
            return key + ": " + error;
        }
    }
    return {};
}

// Writes every registered field, including those that still have their default value.
nlohmann::json WriteRecord(const TypeInfo& info, const void* record) {
    nlohmann::json out = nlohmann::json::object();
    for (const FieldInfo& field : info.fields) {
        out[field.name] = field.get(record);
    }
    return out;
}

// `out` needs room for `count` floats. If an entry fails, the ones before it have already been
// written, so callers should use the array only on success.
std::string ReadFloats(const nlohmann::json& value, float* out, int count, const char* what) {
    if (!value.is_array() || static_cast<int>(value.size()) != count) {
        return std::string("expected a ") + what + " of " + std::to_string(count) +
               " numbers, got " + QuotedJson(value);
    }
    for (int i = 0; i < count; ++i) {
        const nlohmann::json& item = value[static_cast<size_t>(i)];
        if (!item.is_number()) {
            return std::string("expected a ") + what + " of numbers, got " + QuotedJson(value);
        }
        std::string error = ReadFloat(item, out[i]);
        if (!error.empty()) {
            // The brackets matter: `what` and ": " are both plain character pointers, which cannot
            // be added, so the string has to be formed first.
            return what + (": " + error);
        }
    }
    return {};
}

// Accepts a hex string or an array of three or four numbers. `out` is written only after the whole
// value has been checked.
std::string ReadColor(const nlohmann::json& value, Color& out) {
    if (value.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        const std::string text = value.get<std::string>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
            text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            return "expected a colour like \"#RRGGBB\" or \"#RRGGBBAA\", got " + QuotedJson(value);
        }
        auto channel = [&](size_t at) {
            // The test above leaves only hex digits, so stoi cannot throw here. "#FF8000" gives 1,
            // 128 / 255 (about 0.502), 0, and an alpha of 1.
            return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0f;
        };
        out = {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
        return {};
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // ReadFloats fills only as many channels as the array has, so with three numbers the alpha
        // stays 1.
        float c[4] = {1, 1, 1, 1};
        std::string error = ReadFloats(value, c, static_cast<int>(value.size()), "colour");
        if (error.empty()) {
            out = {c[0], c[1], c[2], c[3]};
        }
        return error;
    }
    return "expected a colour ([r,g,b], [r,g,b,a] or \"#RRGGBB\"), got " + QuotedJson(value);
}

// No object is written as JSON null, which ResolvePath reads back as an empty reference.
nlohmann::json PathOf(const GameObject* object) {
    return object ? nlohmann::json(object->Path()) : nlohmann::json();
}

// Null JSON is a success with `out` null, so a caller that needs an object must test `out` as well
// as the error.
std::string ResolvePath(const nlohmann::json& value, LoadContext& context, GameObject*& out) {
    out = nullptr;
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        return TypeMismatch("an object path", value);
    }
    std::string error;
    out = context.ResolveObject(value.get<std::string>(), error);
    return out ? std::string() : error;
}

// The bindings are collected in a local list and moved into `out` at the end, so a bad entry
// leaves the event as it was. Messages start with the position counted from 0, such as "[1]: ".
std::string ReadEvent(const nlohmann::json& value, Event& out, LoadContext& context) {
    if (!value.is_array()) {
        return TypeMismatch("an array of bindings", value);
    }
    std::vector<EventBinding> bindings;
    for (size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& entry = value[i];
        const std::string where = "[" + std::to_string(i) + "]: ";
        // The keys are tested with contains before they are read, because operator[] on a const
        // JSON object must not be given a missing key.
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("component") ||
            !entry.contains("operation") || !entry["component"].is_string() ||
            !entry["operation"].is_string()) {
            return where + "a binding needs target, component and operation";
        }
        EventBinding binding;
        GameObject* target = nullptr;
        std::string error = ResolvePath(entry["target"], context, target);
        // ResolvePath allows null, but a binding has to point at something, so an empty target is
        // refused here.
        if (!error.empty() || !target) {
            return where + (error.empty() ? "binding without a target" : error);
        }
        binding.target = target;
        binding.component = entry["component"].get<std::string>();
        binding.operation = entry["operation"].get<std::string>();
        const TypeInfo* type = Registry::Find(binding.component);
        // A registered type without a create function is refused like an unknown name.
        if (!type || !type->create) {
            return where + "no component type '" + binding.component + "'";
        }
        const OperationInfo* op = type->FindOperation(binding.operation);
        if (!op) {
            return where + "'" + binding.component + "' has no operation '" + binding.operation +
                   "'";
        }
        if (entry.contains("argument")) {
            binding.hasArgument = true;
            // Converted now, with the kind the operation declares, so a wrong argument is reported
            // while reading and not when the event is used.
            error = Registry::ConvertArgument(entry["argument"], op->argument, binding.argument);
            if (!error.empty()) {
                return where + error;
            }
        }
        bindings.push_back(std::move(binding));
    }
    out.bindings = std::move(bindings);
    return {};
}

nlohmann::json WriteEvent(const Event& event) {
    nlohmann::json out = nlohmann::json::array();
    for (const EventBinding& b : event.bindings) {
        nlohmann::json entry = {{"target", PathOf(b.target.Get())},
                                {"component", b.component},
                                {"operation", b.operation}};
        if (b.hasArgument) {
            std::visit(
                [&](const auto& v) {
                    // A monostate has no JSON form, so "argument" is left out for it and the
                    // binding reads back as having none.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
                        entry["argument"] = v;
                    }
                },
                b.argument);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace field_detail
}  // namespace lockhaul
