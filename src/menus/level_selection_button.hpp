#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Text;

/// One level button of the level-selection screen: shows whether its level is open and lets it
/// be pressed only then.
class LevelSelectionButton : public Component {
public:
    /// The label on the button that shows its lock state.
    Ref<Text> LockText;
    /// The label that shows the level's best result as stars; optional.
    Ref<Text> StarsText;
    /// The padlock shown while the level is locked; optional.
    Ref<GameObject> LockIcon;
    /// The frame shown while this level is the one Next will start; optional.
    Ref<GameObject> PickedMark;

    static constexpr const char* kLockedText = "LOCKED";
    static constexpr const char* kUnlockedText = "UNLOCK";
    static constexpr Color kLockedColor{1, 0, 0, 1};
    static constexpr Color kUnlockedColor{0, 0, 0, 1};

    /// Locked look: the button and toggle on this object (where present) stop taking presses.
    void LockButton();
    /// Open look: the button and toggle on this object (where present) take presses again.
    void UnlockButton();
    /// Shows `stars` of LevelStars::kMaxStars filled; nothing for a level never won.
    void ShowStars(int stars);
    /// The stars label's text for `stars`: filled stars, then hollow ones up to three.
    static std::string StarsLabel(int stars);
    /// Shows or hides the mark of the level Next will start.
    void ShowPicked(bool picked);

private:
    void SetLook(bool open);
};

}  // namespace lockhaul
