#pragma once

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class CamMovement;
class GameObject;

/// Stages the story over the yard. While its object is shown (the intro's Continue shows it with
/// the story dialog) the menu's panels are put away and the camera sequence on it runs; once
/// the dialog has been closed the panels come back, the sequence's pending cuts are dropped (so
/// it never brings the dialog back) and the yard's own camera takes over again.
class StoryCutscene : public Component {
public:
    /// The story dialog the cut-scene frames.
    Ref<GameObject> Dialog;
    /// The panels put away while the story plays; only those shown at the start come back.
    std::vector<Ref<GameObject>> Hidden;
    /// The camera sequence of the story.
    Ref<CamMovement> Sequence;

    void OnEnable() override;
    void Update() override;

private:
    void End();

    std::vector<Ref<GameObject>> putAway_;
    bool dialogSeen_ = false;
};

}  // namespace lockhaul
