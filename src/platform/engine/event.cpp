/*
 * Turns one Invoke into calls on game components and on code listeners. Each scene binding is
 * resolved from scratch: its target object, then a component by type name, then an operation from
 * the Registry, with the event's value converted when the binding carries no argument. A binding
 * that can't be resolved or fitted is passed over and the rest still run. Listeners get the value
 * unconverted.
 */
#include "platform/engine/event.hpp"

#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// The event's own value is passed to an operation that takes that kind; an operation that
// takes nothing ignores it.
bool FitArgument(const OperationInfo& op, const OpArg& value, OpArg& out) {
    switch (op.argument) {
        case ArgKind::None:
            out = std::monostate{};
            return true;
        case ArgKind::Int:
            if (auto* i = std::get_if<int>(&value)) {
                out = *i;
                return true;
            }
            if (auto* f = std::get_if<float>(&value)) {
                // The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
                out = static_cast<int>(*f);
                return true;
            }
            return false;
        case ArgKind::Float:
            if (auto* f = std::get_if<float>(&value)) {
                out = *f;
                return true;
            }
            if (auto* i = std::get_if<int>(&value)) {
                out = static_cast<float>(*i);
                return true;
            }
            return false;
        // Bool and String take only their own kind; an int 1 does not count as true.
        case ArgKind::Bool:
            if (auto* b = std::get_if<bool>(&value)) {
                out = *b;
                return true;
            }
            return false;
        case ArgKind::String:
            if (auto* s = std::get_if<std::string>(&value)) {
                out = *s;
                return true;
            }
            return false;
    }
    return false;
}

}  // namespace

void Event::Invoke(const OpArg& value) const {
    // Copies, so that a callee may rebind or destroy this event's owner safely.
    const std::vector<EventBinding> bindingsCopy = bindings;
    // Taken before the bindings run, so a listener removed during this call is still called in it,
    // and one added waits for the next Invoke.
    const auto listenersCopy = listeners_;
    for (const EventBinding& binding : bindingsCopy) {
        // Looked up at each turn, so a target freed by an earlier binding is noticed here.
        GameObject* target = binding.target.Get();
        if (!target) {
            continue;
        }
        Component* component = target->GetComponentByTypeName(binding.component);
        if (!component) {
            Log::Error("Event: '" + target->Path() + "' has no component '" + binding.component +
                       "'");
            continue;
        }
        const OperationInfo* op =
            Registry::Find(binding.component)->FindOperation(binding.operation);
        if (!op) {
            continue;
        }
        OpArg argument;
        if (binding.hasArgument) {
            // The binding's own argument goes on as stored, without FitArgument's conversion.
            argument = binding.argument;
        } else if (!FitArgument(*op, value, argument)) {
            Log::Error("Event: " + binding.component + "." + binding.operation +
                       " needs an argument this event does not give");
            continue;
        }
        Registry::SafeCall(*op, *component, argument);
    }
    for (const auto& [id, listener] : listenersCopy) {
        // Caught per listener, so a std::exception from one does not keep the later ones from
        // running.
        try {
            listener(value);
        } catch (const std::exception& e) {
            Log::Error(std::string("Event listener: ") + e.what());
        }
    }
}

int Event::AddListener(std::function<void(const OpArg&)> listener) {
    // Ids count up and are not reused after a removal, so an old id can't remove a newer listener.
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Event::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace lockhaul
