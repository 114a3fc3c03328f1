/*
 * Turns one stored integer into a row of marks of which at most one shows. Refresh reads the key,
 * OptionFor maps the value to an index, and each mark is switched by comparing its own index with
 * that one. Nothing is cached, so Refresh must run again after the stored value changes.
 */
#include "menus/choice_marker.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

void ChoiceMarker::OnEnable() {
    Refresh();
}

void ChoiceMarker::Refresh() {
    const int marked = OptionFor(Prefs::GetInt(key, defaultValue));
    for (size_t i = 0; i < marks.size(); ++i) {
        if (GameObject* mark = marks[i].Get()) {
            // A marked index of -1, or one past the last mark, matches no i, so every mark is
            // hidden.
            mark->SetActive(static_cast<int>(i) == marked);
        }
    }
}

int ChoiceMarker::OptionFor(int stored) const {
    // The first match wins: with values {1, 2, 2}, a stored 2 gives option 1.
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == stored) {
            return static_cast<int>(i);
        }
    }
    return fallback;
}

LOCKHAUL_COMPONENT(ChoiceMarker, field("key", &ChoiceMarker::key),
                   field("defaultValue", &ChoiceMarker::defaultValue),
                   field("values", &ChoiceMarker::values), field("marks", &ChoiceMarker::marks),
                   field("fallback", &ChoiceMarker::fallback),
                   operation("Refresh", &ChoiceMarker::Refresh));

}  // namespace lockhaul
