#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// Counts the starts of the gameplay scene in "GameplayRateUsCount" and offers the rate prompt on
/// every fourth start.
class GamePlayRateUsHandler : public Component {
public:
    static constexpr std::string_view kCountKey = "GameplayRateUsCount";
    /// The stored count at which the prompt shows (then the count starts again from 0).
    static constexpr int kShowAtCount = 3;
    /// Game time runs this much slower while the prompt is up (not 0, so nothing stops dead).
    static constexpr float kPromptTimeScale = 0.001f;

    std::shared_ptr<Prefab> RateUsPrefeb;
    /// The prompt created last; kept only for inspection.
    Ref<GameObject> Rateusdialogue;
    /// The count read when the scene started.
    int gamepayrateuscount = 0;

    /// Dialogs the prompt waits for: when it comes due while one of them is up, it shows once
    /// they are all closed.
    std::vector<Ref<GameObject>> WaitFor;

    void Start() override;
    void Update() override;
    /// Puts a copy of the prompt at the top of the scene and slows game time.
    void showRateUsDialog();

    /// Whether the prompt is due and waiting for a dialog to close.
    bool waiting() const { return waiting_; }

private:
    bool waiting_ = false;
};

}  // namespace lockhaul
