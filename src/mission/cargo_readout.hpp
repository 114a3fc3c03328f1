#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Text;

/// The HUD's cargo line: the pieces on board of the load, and how many more may fall before the
/// mission fails ("CARGO 4/4 · 2 MAY FALL"). The text changes only when a figure does; on a level
/// without cargo the line's panel is hidden.
class CargoReadout : public Component {
public:
    Ref<Text> cargoText;
    Ref<GameObject> cargoPanel;  // optional: shown only while the level carries cargo

    void Update() override;

private:
    int load_ = -1;  // counted once, the first frame the level's cargo counter is there
    int shownOnBoard_ = -1;
    int shownAllowance_ = -1;
};

}  // namespace lockhaul
