/*
 * Keeps the graphic's active state in step with the switch: taps go through SetIsOn and notify,
 * while loading goes through SetIsOnWithoutNotify and stays silent.
 */
#include "platform/ui/toggle.hpp"

#include "platform/engine/registry.hpp"
#include "platform/ui/ui_property.hpp"

namespace lockhaul {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) {
        return;
    }
    // State and graphic change first, so listeners already see the new value.
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(OpArg(std::in_place_type<bool>, on));
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::Press() {
    if (IsInteractable()) {
        SetIsOn(!isOn_);
    }
}

void Toggle::Awake() {
    // Applies the state loaded while the graphic was unset or not yet in the world.
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    // While a scene file is still being built the graphic waits for Awake.
    if (GameObject* shown = graphic.Get(); shown && shown->inWorld()) {
        shown->SetActive(isOn_);
    }
}

LOCKHAUL_COMPONENT(
    Toggle, ui_detail::Property<bool, Toggle>("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify),
    field("interactable", &Toggle::interactable), field("graphic", &Toggle::graphic),
    field("onValueChanged", &Toggle::onValueChanged), field("normalColor", &Toggle::normalColor),
    field("pressedColor", &Toggle::pressedColor), field("disabledColor", &Toggle::disabledColor),
    operation("SetIsOn", &Toggle::SetIsOn), operation("Press", &Toggle::Press));

}  // namespace lockhaul
