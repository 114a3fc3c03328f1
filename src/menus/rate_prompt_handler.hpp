#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// Which scene starts bring the rate prompt: the stored count under `countKey` is the number of
/// starts since the last prompt, and the prompt shows at the start that finds `showAtCount`.
struct RatePromptRule {
    std::string_view countKey;
    int showAtCount;
    /// The component's registered name, for its error lines.
    std::string_view handlerName;
};

/// Counts the starts of its scene and offers the rate prompt when its rule says so; the main
/// menu's and the gameplay scene's handlers differ only in their rule.
class RatePromptHandler : public Component {
public:
    /// Game time runs this much slower while the prompt is up (not 0, so nothing stops dead).
    static constexpr float kPromptTimeScale = 0.001f;

    std::shared_ptr<Prefab> RateUsPrefeb;
    /// The prompt created last; kept only for inspection.
    Ref<GameObject> Rateusdialogue;

    /// Dialogs the prompt waits for: when it comes due while one of them is up, it shows once
    /// they are all closed.
    std::vector<Ref<GameObject>> WaitFor;

    void Start() override;
    void Update() override;
    /// Puts a copy of the prompt at the top of the scene and slows game time.
    void showRateUsDialog();

    /// Whether the prompt is due and waiting for a dialog to close.
    bool waiting() const { return waiting_; }

protected:
    /// `startCount` is the subclass's field that receives the count read at the start; only its
    /// address is taken here.
    RatePromptHandler(const RatePromptRule& rule, int& startCount)
        : rule_(rule), startCount_(startCount) {}

private:
    RatePromptRule rule_;
    int& startCount_;
    bool waiting_ = false;
};

}  // namespace lockhaul
