#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/op_arg.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// One scene binding of an event: run `operation` of the first `component` on `target`.
struct EventBinding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    bool hasArgument = false;  // without one, the event's own value (a toggle's flag...) is passed
    OpArg argument;
};

/// An event of a widget or controller: scene bindings to operations, plus code listeners.
class Event {
public:
    /// Runs every binding, then every listener, in order. `value` is the event's own value
    /// (a toggle's new state, a field's text). A binding whose target is gone is skipped; one whose
    /// operation takes a different argument is an error line.
    void Invoke(const OpArg& value = {}) const;
    /// Adds a code listener; returns its id for RemoveListener.
    int AddListener(std::function<void(const OpArg&)> listener);
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    bool empty() const { return bindings.empty() && listeners_.empty(); }

    std::vector<EventBinding> bindings;

private:
    std::vector<std::pair<int, std::function<void(const OpArg&)>>> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace lockhaul
