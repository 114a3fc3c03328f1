/*
 * Converts fields between JSON and C++, with the field's static type choosing the specialisation
 * at compile time. Read returns an empty string on success and an error text otherwise; Write
 * returns JSON and has no way to report an error. Vectors and enums hand over to the traits of
 * their element or underlying type, so one call can recurse through nested values, and the helpers
 * in field_detail do the parsing that several specialisations share. A type without a
 * specialisation falls to the primary template, which looks it up at run time. References are
 * resolved through the LoadContext, which knows the objects of the file being built.
 */
#pragma once

// How each kind of field is read from a scene file and written for the automation driver.
// Included by registry.hpp; a new field kind is a new FieldTraits specialisation.

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/asset.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/load_context.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

// Only pointers and references to TypeInfo are used here, so a forward declaration is enough and
// registry.hpp can include this header without a cycle.
struct TypeInfo;
namespace field_detail {
const TypeInfo* FindRecord(std::type_index type);
// `record` is untyped, so it must point at an object of the very type that `info` describes; the
// primary template ensures this by taking both from the same T.
std::string ReadRecord(const TypeInfo& info, void* record, const nlohmann::json& value,
                       LoadContext& context);
nlohmann::json WriteRecord(const TypeInfo& info, const void* record);
// Writes through a plain pointer, so `out` must have room for `count` consecutive floats.
std::string ReadFloats(const nlohmann::json& value, float* out, int count, const char* what);
std::string ReadColor(const nlohmann::json& value, Color& out);
std::string ReadEvent(const nlohmann::json& value, Event& out, LoadContext& context);
nlohmann::json WriteEvent(const Event& event);
// Callers pass null for an empty reference, so null is a valid argument.
nlohmann::json PathOf(const GameObject* object);
// Two results matter to callers: the error text, and whether `out` is set. No error with a null
// `out` is treated as an empty reference.
std::string ResolvePath(const nlohmann::json& value, LoadContext& context, GameObject*& out);
std::string TypeMismatch(const char* expected, const nlohmann::json& value);
/// What ReadInteger answers for a value that is not a whole number.
inline constexpr const char* kNotAnInteger = "expected an integer";
/// A whole JSON number from `min` to `max` (a float with no fraction counts); an error text
/// otherwise: kNotAnInteger, or one quoting the out-of-range number.
std::string ReadInteger(const nlohmann::json& value, long long min, long long max, long long& out);
/// A JSON number within float range (finite after the conversion); an error text quoting it.
std::string ReadFloat(const nlohmann::json& value, float& out);
}  // namespace field_detail

// `Enable` exists so that specialisations can select whole families of types with enable_if. A
// type that nobody registered still compiles here and is only reported when a field of it is read.
template <class T, class Enable = void>
struct FieldTraits {
    // Plain records registered with LOCKHAUL_RECORD.
    static std::string Read(const nlohmann::json& value, T& out, LoadContext& context) {
        const TypeInfo* info = field_detail::FindRecord(typeid(T));
        if (!info) {
            return std::string("no field reader for ") + typeid(T).name();
        }
        return field_detail::ReadRecord(*info, &out, value, context);
    }
    static nlohmann::json Write(const T& value) {
        const TypeInfo* info = field_detail::FindRecord(typeid(T));
        // An unregistered type is written as JSON null.
        return info ? field_detail::WriteRecord(*info, &value) : nlohmann::json();
    }
};

template <>
struct FieldTraits<bool> {
    static std::string Read(const nlohmann::json& value, bool& out, LoadContext&) {
        // Only JSON true and false pass; 0 and 1 are refused. The check must come first because
        // get<bool>() throws on any other kind of value.
        if (!value.is_boolean()) {
            return field_detail::TypeMismatch("true or false", value);
        }
        out = value.get<bool>();
        return {};
    }
    static nlohmann::json Write(bool value) { return value; }
};

// Integers are checked against the field's type as written in the file: a value out of its
// range is an error, never wrapped.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // The limit lets a long long hold the full range of T, signed or unsigned: even the largest
    // 32-bit unsigned value, 4294967295, fits.
    static_assert(sizeof(T) <= sizeof(int), "integer fields are at most 32 bits");
    static std::string Read(const nlohmann::json& value, T& out, LoadContext&) {
        // A number written as 3.0 is parsed as a float and refused here, although ReadInteger by
        // itself would take it.
        if (!value.is_number_integer()) {
            return field_detail::TypeMismatch("an integer", value);
        }
        long long v = 0;
        // For an 8-bit unsigned field the bounds are 0 and 255, so 300 comes back as an error and
        // `out` keeps its value. After this check the cast below cannot lose anything.
        std::string error = field_detail::ReadInteger(value, std::numeric_limits<T>::min(),
                                                      std::numeric_limits<T>::max(), v);
        if (error.empty()) {
            out = static_cast<T>(v);
        }
        return error;
    }
    static nlohmann::json Write(T value) { return value; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    using Underlying = std::underlying_type_t<T>;
    // The number is range-checked by the integer traits of the underlying type. It is not compared
    // with the enumerators, so a number in range that no enumerator has is accepted.
    static std::string Read(const nlohmann::json& value, T& out, LoadContext& context) {
        // Checked before delegating so that the message mentions an enum value; the integer reader
        // would only say "an integer".
        if (!value.is_number_integer()) {
            return field_detail::TypeMismatch("an integer (enum value)", value);
        }
        Underlying number{};
        std::string error = FieldTraits<Underlying>::Read(value, number, context);
        if (error.empty()) {
            out = static_cast<T>(number);
        }
        return error;
    }
    static nlohmann::json Write(T value) { return static_cast<int>(value); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Read(const nlohmann::json& value, T& out, LoadContext&) {
        // Integers count as numbers too, so 3 is as good as 3.0 for a floating-point field.
        if (!value.is_number()) {
            return field_detail::TypeMismatch("a number", value);
        }
        // Narrowing to float can overflow: 1e39 is a valid double but beyond float's range, so
        // ReadFloat reports it. A wider type takes the parsed number directly.
        if constexpr (std::is_same_v<T, float>) {
            return field_detail::ReadFloat(value, out);
        } else {
            out = value.get<T>();
            return {};
        }
    }
    static nlohmann::json Write(T value) { return value; }
};

template <>
struct FieldTraits<std::string> {
    static std::string Read(const nlohmann::json& value, std::string& out, LoadContext&) {
        if (!value.is_string()) {
            return field_detail::TypeMismatch("a string", value);
        }
        out = value.get<std::string>();
        return {};
    }
    static nlohmann::json Write(const std::string& value) { return value; }
};

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string Read(const nlohmann::json& value, V& out, LoadContext&) {
        // The components of a glm vector lie next to each other in memory, so the address of the
        // first one serves as an array of N floats.
        return field_detail::ReadFloats(value, &out[0], N, "vector");
    }
    static nlohmann::json Write(const V& value) {
        nlohmann::json array = nlohmann::json::array();
        for (int i = 0; i < N; ++i) {
            array.push_back(value[i]);
        }
        return array;
    }
};

// Files hold a rotation as three Euler angles in degrees, while the field holds a quaternion.
template <>
struct FieldTraits<Quat> {
    static std::string Read(const nlohmann::json& value, Quat& out, LoadContext&) {
        // Read into a temporary, so a malformed rotation leaves `out` untouched.
        Vec3 euler;
        std::string error =
            field_detail::ReadFloats(value, &euler[0], 3, "rotation (Euler degrees)");
        if (error.empty()) {
            out = QuatFromEuler(euler);
        }
        return error;
    }
    static nlohmann::json Write(const Quat& value) {
        // Different Euler triples can describe the same rotation, so the angles written may differ
        // from those in the file.
        const Vec3 e = EulerFromQuat(value);
        return nlohmann::json::array({e.x, e.y, e.z});
    }
};

template <>
struct FieldTraits<Color> {
    static std::string Read(const nlohmann::json& value, Color& out, LoadContext&) {
        return field_detail::ReadColor(value, out);
    }
    static nlohmann::json Write(const Color& c) {
        return nlohmann::json::array({c.r, c.g, c.b, c.a});
    }
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static std::string Read(const nlohmann::json& value, Ref<GameObject>& out,
                            LoadContext& context) {
        GameObject* object = nullptr;
        std::string error = field_detail::ResolvePath(value, context, object);
        // Assigned whether or not there was an error, so the field's previous target is not kept
        // after a failed read.
        out = object;
        return error;
    }
    static nlohmann::json Write(const Ref<GameObject>& value) {
        return field_detail::PathOf(value.Get());
    }
};

// A Transform is a member of its GameObject and not an entry in the component list, so finding the
// object is enough and no component search is needed.
template <>
struct FieldTraits<Ref<Transform>> {
    static std::string Read(const nlohmann::json& value, Ref<Transform>& out,
                            LoadContext& context) {
        GameObject* object = nullptr;
        std::string error = field_detail::ResolvePath(value, context, object);
        out = object ? &object->transform() : nullptr;
        return error;
    }
    static nlohmann::json Write(const Ref<Transform>& value) {
        return field_detail::PathOf(value ? &value->gameObject() : nullptr);
    }
};

// References to components: the value is the path of the object; the first component of the
// field's type on that object is taken.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Read(const nlohmann::json& value, Ref<T>& out, LoadContext& context) {
        GameObject* object = nullptr;
        std::string error = field_detail::ResolvePath(value, context, object);
        // An empty reference and a failed path both clear the field; only the failed path returns
        // a text.
        if (!error.empty() || !object) {
            out = nullptr;
            return error;
        }
        // The search uses dynamic_cast, so a component of a class derived from T matches as well.
        T* component = object->GetComponent<T>();
        if (!component) {
            return "object '" + value.get<std::string>() + "' has no component of the field's type";
        }
        out = component;
        return {};
    }
    static nlohmann::json Write(const Ref<T>& value) {
        return field_detail::PathOf(value ? &value->gameObject() : nullptr);
    }
};

// Assets by name (clips, sprites, materials, meshes, templates).
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static std::string Read(const nlohmann::json& value, std::shared_ptr<T>& out, LoadContext&) {
        // Null means no asset and is a success, unlike a name that fails to load.
        if (value.is_null()) {
            out.reset();
            return {};
        }
        if (!value.is_string()) {
            return field_detail::TypeMismatch("an asset name", value);
        }
        std::string error;
        out = Assets::Load<T>(value.get<std::string>(), error);
        // The pointer decides the outcome: `error` is returned only when no asset came back, and
        // the field is then null.
        return out ? std::string() : error;
    }
    static nlohmann::json Write(const std::shared_ptr<T>& value) {
        return value ? nlohmann::json(value->assetName()) : nlohmann::json();
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string Read(const nlohmann::json& value, std::vector<T>& out,
                            LoadContext& context) {
        if (!value.is_array()) {
            return field_detail::TypeMismatch("an array", value);
        }
        // Elements are read into a separate vector, so one bad element leaves the field's old
        // contents whole. T must be default-constructible for this.
        std::vector<T> items(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            std::string error;
            // std::vector<bool> packs its bits, and items[i] is a proxy that cannot bind to a
            // bool&, so the value goes through a local.
            if constexpr (std::is_same_v<T, bool>) {
                bool item = false;
                error = FieldTraits<bool>::Read(value[i], item, context);
                items[i] = item;
            } else {
                error = FieldTraits<T>::Read(value[i], items[i], context);
            }
            if (!error.empty()) {
                // Indices pile up through nested vectors: for integers, [[1, 2], [3, "x"]] fails
                // with "[1]: [1]: " before the mismatch text, outer index first.
                return "[" + std::to_string(i) + "]: " + error;
            }
        }
        out = std::move(items);
        return {};
    }
    static nlohmann::json Write(const std::vector<T>& value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& item : value) {
            array.push_back(FieldTraits<T>::Write(item));
        }
        return array;
    }
};

template <>
struct FieldTraits<Event> {
    static std::string Read(const nlohmann::json& value, Event& out, LoadContext& context) {
        return field_detail::ReadEvent(value, out, context);
    }
    static nlohmann::json Write(const Event& value) { return field_detail::WriteEvent(value); }
};

}  // namespace lockhaul
