#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/op_arg.hpp"

namespace lockhaul {

using Json = nlohmann::json;
class LoadContext;

/// One registered field: its name, how a scene file sets it and how the driver reads it.
/// `owner` is the Component* for component fields, the record's address for record fields.
struct FieldInfo {
    std::string name;
    /// Sets the field from JSON; returns an error text, empty on success.
    std::function<std::string(void* owner, const Json& value, LoadContext& context)> set;
    std::function<Json(const void* owner)> get;
};

/// One registered operation with at most one argument. `call` returns the operation's result as
/// JSON (null for operations that return nothing).
struct OperationInfo {
    std::string name;
    ArgKind argument = ArgKind::None;
    std::function<Json(Component& target, const OpArg& argument)> call;
};

/// The class-wide registered instance of a type (`static inline Ref<T> Instance`).
struct InstanceInfo {
    std::function<Component*()> get;
};

using Member = std::variant<FieldInfo, OperationInfo, InstanceInfo>;

/// The per-frame hooks a component type may have, as bits of TypeInfo::frameHooks.
enum FrameHook : unsigned {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
    kAllFrameHooks = 7,
};

/// Which of the per-frame hooks `T` declares itself or inherits from a class other than
/// Component: an inherited hook has the member-pointer type of the class that declared it.
template <class T>
constexpr unsigned FrameHooksOf() {
    using Plain = void (Component::*)();
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Plain>) {
        hooks |= kFixedUpdateHook;
    }
    if constexpr (!std::is_same_v<decltype(&T::Update), Plain>) {
        hooks |= kUpdateHook;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Plain>) {
        hooks |= kLateUpdateHook;
    }
    return hooks;
}

/// A registered component type or plain record.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for records
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::function<Component*()> instance;  // empty when the type has no class-wide instance
    // The per-frame hooks the engine runs on components of exactly this type.
    unsigned frameHooks = kAllFrameHooks;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
};

/// The single meeting point of scene files, named calls and the automation driver: every type is
/// registered once, beside its class, with its given name, fields and operations.
class Registry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();

    template <class T>
    static bool RegisterComponent(const char* name, std::vector<Member> members) {
        TypeInfo info = MakeInfo(name, typeid(T), std::move(members));
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.frameHooks = FrameHooksOf<T>();
        Add(std::move(info));
        return true;
    }
    template <class T>
    static bool RegisterRecord(const char* name, std::vector<Member> members) {
        Add(MakeInfo(name, typeid(T), std::move(members)));
        return true;
    }

    /// Converts a JSON value into the argument an operation takes; returns an error text.
    static std::string ConvertArgument(const Json& value, ArgKind kind, OpArg& out);
    /// Calls `operation` with `argument`, logging and swallowing anything it throws.
    /// Returns false when it threw.
    static bool SafeCall(const OperationInfo& operation, Component& target, const OpArg& argument,
                         Json* result = nullptr);

private:
    static TypeInfo MakeInfo(const char* name, std::type_index type, std::vector<Member> members);
    static void Add(TypeInfo info);
};

}  // namespace lockhaul

#include "platform/engine/field_traits.hpp"

namespace lockhaul::reflect {

namespace detail {

// The object a field is read from or written to: components come as Component*, records as
// their own address.
template <class C, class Raw>
C* FieldOwner(Raw* owner) {
    if constexpr (std::is_base_of_v<Component, std::remove_const_t<C>>) {
        return static_cast<C*>(
            static_cast<std::conditional_t<std::is_const_v<C>, const Component, Component>*>(
                owner));
    } else {
        return static_cast<C*>(owner);
    }
}

}  // namespace detail

/// A field of a component or record, set from scene files and read by the driver.
template <class C, class M>
FieldInfo field(const char* name, M C::*member) {
    FieldInfo info;
    info.name = name;
    info.set = [member](void* owner, const Json& value, LoadContext& context) -> std::string {
        C* object = detail::FieldOwner<C>(owner);
        return FieldTraits<M>::Read(value, object->*member, context);
    };
    info.get = [member](const void* owner) -> Json {
        const C* object = detail::FieldOwner<const C>(owner);
        return FieldTraits<M>::Write(object->*member);
    };
    return info;
}

/// A field kept behind accessors, so that setting it from a scene file or the driver goes
/// through the setter as game code does (a collider's setters tell the physics world). The value
/// is read into a copy of the current one; a bad value leaves the field as it was.
template <class C, class G, class S>
FieldInfo field(const char* name, G (C::*getter)() const, void (C::*setter)(S)) {
    using M = std::remove_cvref_t<G>;
    static_assert(std::is_same_v<M, std::remove_cvref_t<S>>,
                  "the getter and the setter take the same type");
    FieldInfo info;
    info.name = name;
    info.set = [getter, setter](void* owner, const Json& value,
                                LoadContext& context) -> std::string {
        C* object = detail::FieldOwner<C>(owner);
        M read = (object->*getter)();
        std::string error = FieldTraits<M>::Read(value, read, context);
        if (error.empty()) {
            (object->*setter)(std::move(read));
        }
        return error;
    };
    info.get = [getter](const void* owner) -> Json {
        const C* object = detail::FieldOwner<const C>(owner);
        return FieldTraits<M>::Write((object->*getter)());
    };
    return info;
}

namespace detail {

template <class A>
constexpr ArgKind KindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return ArgKind::Bool;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return ArgKind::Int;
    } else if constexpr (std::is_floating_point_v<D>) {
        return ArgKind::Float;
    } else {
        static_assert(std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>,
                      "operations take nothing, or one int, float, bool or string");
        return ArgKind::String;
    }
}

template <class A>
std::remove_cvref_t<A> ArgumentAs(const OpArg& argument) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return std::get<bool>(argument);
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return static_cast<D>(std::get<int>(argument));
    } else if constexpr (std::is_floating_point_v<D>) {
        return static_cast<D>(std::get<float>(argument));
    } else {
        return D(std::get<std::string>(argument));
    }
}

template <class R, class Fn>
Json ResultOf(Fn&& fn) {
    if constexpr (std::is_void_v<R>) {
        fn();
        return nullptr;
    } else {
        return FieldTraits<std::remove_cvref_t<R>>::Write(fn());
    }
}

template <class C, class R, class... A, class Method>
OperationInfo MakeOperation(const char* name, Method method) {
    static_assert(sizeof...(A) <= 1, "operations take at most one argument");
    OperationInfo info;
    info.name = name;
    if constexpr (sizeof...(A) == 1) {
        info.argument = KindOf<A...>();
    }
    info.call = [method](Component& target, const OpArg& argument) -> Json {
        C& object = static_cast<C&>(target);
        if constexpr (sizeof...(A) == 0) {
            return ResultOf<R>([&] { return (object.*method)(); });
        } else {
            return ResultOf<R>([&] { return (object.*method)(ArgumentAs<A...>(argument)); });
        }
    };
    return info;
}

}  // namespace detail

/// The class-wide instance, for the driver's `instance` command.
template <class T>
InstanceInfo instance(Ref<T>* registered) {
    return InstanceInfo{[registered]() -> Component* { return registered->Get(); }};
}

/// An operation that scene events, named calls and the driver can run by name.
template <class C, class R, class... A>
OperationInfo operation(const char* name, R (C::*method)(A...)) {
    return detail::MakeOperation<C, R, A...>(name, method);
}
template <class C, class R, class... A>
OperationInfo operation(const char* name, R (C::*method)(A...) const) {
    return detail::MakeOperation<C, R, A...>(name, method);
}

}  // namespace lockhaul::reflect

#define LOCKHAUL_CONCAT_INNER(a, b) a##b
#define LOCKHAUL_CONCAT(a, b) LOCKHAUL_CONCAT_INNER(a, b)

/// Registers a component type with its given name, fields and operations, in a .cpp file:
///     LOCKHAUL_COMPONENT(ParkingHandler,
///         field("value", &ParkingHandler::value),
///         operation("LevelCompleted", &ParkingHandler::LevelCompleted));
#define LOCKHAUL_COMPONENT(Type, ...)                                            \
    namespace {                                                                  \
    [[maybe_unused]] const bool LOCKHAUL_CONCAT(lockhaulRegistered_, __LINE__) = \
        ::lockhaul::Registry::RegisterComponent<Type>(#Type, [] {                \
            using namespace ::lockhaul::reflect;                                 \
            return std::vector<::lockhaul::Member>{__VA_ARGS__};                 \
        }());                                                                    \
    }

/// Registers a plain record (a struct used as a field) with its fields.
#define LOCKHAUL_RECORD(Type, ...)                                               \
    namespace {                                                                  \
    [[maybe_unused]] const bool LOCKHAUL_CONCAT(lockhaulRegistered_, __LINE__) = \
        ::lockhaul::Registry::RegisterRecord<Type>(#Type, [] {                   \
            using namespace ::lockhaul::reflect;                                 \
            return std::vector<::lockhaul::Member>{__VA_ARGS__};                 \
        }());                                                                    \
    }
