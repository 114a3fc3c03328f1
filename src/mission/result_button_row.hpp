#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Text;

/// The buttons of a result screen, which differ between the player's own mission and a replay.
/// In the player's mission: restart, home, next (a win only) and, when the level has a best run,
/// a button to watch it. In a replay nothing was won, so those go and the screen offers to watch
/// the run again or to leave. The shown buttons of the row are spread evenly about its middle.
class ResultButtonRow : public Component {
public:
    /// The buttons along the bottom, left to right.
    std::vector<Ref<GameObject>> rowButtons;
    /// Shown only in the player's own mission (its buttons and message).
    std::vector<Ref<GameObject>> playerOnly;
    /// Shown only in a replay (its note and buttons).
    std::vector<Ref<GameObject>> replayOnly;
    /// Shown in the player's own mission while the level has a best run to watch.
    Ref<GameObject> watchBestButton;
    /// Says why a replay could not start; optional.
    Ref<Text> refusalText;
    /// Canvas units between the middles of neighbouring buttons of the row.
    float buttonSpacing = 360;

    void OnEnable() override;
    void Update() override;

    void WatchBestPressed();
    void WatchAgainPressed();
    void LeaveReplayPressed();

private:
    void Arrange();
    void ShowRefusal(const std::string& line);

    // The best run of a win is stored as its screen comes up, so the row looks once more a frame
    // later.
    bool lookAgain_ = false;
};

}  // namespace lockhaul
