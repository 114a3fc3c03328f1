#pragma once

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;

/// The gameplay scene's screen for watching a run: in a replay the player's controls go (the
/// pedals and steering, the pause and control-mode buttons, the objective's close button, since
/// the recording closes it when the run did) and the replay's own come up (a badge, the camera
/// button, the way out); in the player's own mission it leaves the scene as it is. The timer and
/// the rest of the HUD stay in both.
class ReplayHud : public Component {
public:
    /// Hidden in a replay.
    std::vector<Ref<GameObject>> playerOnly;
    /// Shown only in a replay.
    std::vector<Ref<GameObject>> replayOnly;

    /// Decided before anything of the scene is drawn or started.
    void Awake() override;

    /// Bound to the replay's leave button: back to level selection.
    void LeaveReplayPressed();

    /// For a replay (`replay` true) hides `playerOnly` and shows `replayOnly`; for the player's
    /// own run the other way round.
    static void ShowFor(bool replay, const std::vector<Ref<GameObject>>& playerOnly,
                        const std::vector<Ref<GameObject>>& replayOnly);
};

}  // namespace lockhaul
