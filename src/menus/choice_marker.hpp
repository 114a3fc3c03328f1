#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;

/// Marks the option of a chooser dialog that is in force: the one whose value the stored
/// integer `key` holds. The dialog's option buttons bind Refresh after the operation that stores
/// their choice, so the mark moves with the tap; opening the dialog marks the stored choice.
class ChoiceMarker : public Component {
public:
    /// The stored integer the options choose.
    std::string key;
    /// What the key reads as when it is absent.
    int defaultValue = 1;
    /// The value each option stores, in option order.
    std::vector<int> values;
    /// The mark of each option (a frame or tick shown on the option in force), in option order.
    std::vector<Ref<GameObject>> marks;
    /// The option in force when the stored value is none of `values` (an out-of-range value
    /// plays as the first mode or level, so that one is marked); -1 marks none.
    int fallback = 0;

    void OnEnable() override;

    /// Shows the mark of the option in force and hides the others.
    void Refresh();
    /// The option marked for `stored`: its index in `values`, else `fallback`.
    int OptionFor(int stored) const;
};

}  // namespace lockhaul
