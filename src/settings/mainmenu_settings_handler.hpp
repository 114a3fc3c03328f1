#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The graphics-quality chooser: levels 1 to 3 of the engine's quality list, stored under
/// "QualitySetting". Level 0 of the list is never chosen by the game.
class MainmenuSettingsHandler : public Component {
public:
    static constexpr int kLowestLevel = 1;
    static constexpr int kHighestLevel = 3;

    /// Applies the stored level again (1 when none is stored).
    void Start() override;
    /// A quality button: click, then QualitySettingsFunctions(Value).
    void QualitysettingsCheck(int Value);
    /// Levels 1 to 3 are applied and stored; any other value applies level 1 and stores nothing.
    void QualitySettingsFunctions(int QualitySettingVal);

    /// Puts the stored level in force without writing anything: levels 1 to 3 as stored, level 1
    /// for none or any other value.
    static void ApplyStoredLevel();
};

}  // namespace lockhaul
