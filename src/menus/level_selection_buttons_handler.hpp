#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Text;

/// The level-selection screen: opens the levels up to the stored progress, records the pick in
/// "SelectedLevel" and leaves for the gameplay scene or the main menu.
class LevelSelectionButtonsHandler : public Component {
public:
    /// The container whose direct children are the level buttons, in level order.
    Ref<GameObject> LevelButtonsParent;
    /// Entry i is the button of level i; rebuilt from the container at start-up.
    std::vector<Ref<GameObject>> LevelButtons;
    /// Says which level Next will start, with its best stars; optional.
    Ref<Text> PickedLevelText;
    /// Plays the picked level's best run; shown only while that level has one. Optional.
    Ref<GameObject> WatchBestButton;

    static constexpr int kTotalLevels = 15;
    /// Where the pick is shown, when the picked level's best run cannot be played.
    static constexpr std::string_view kRefusedLabel = "CANNOT PLAY THAT RUN";

    void Start() override;

    /// Records `levelNo` (0-based) as the level to play. Not checked against the open levels:
    /// locked buttons cannot be pressed.
    void LevelDidSelected(int levelNo);
    /// Starts the picked level (level 0 when nothing was picked on this visit).
    void NextButtonPressed();
    /// Back to the main menu.
    void BackButtonPressed();
    /// Replays the picked level's best run; a refused one is named where the pick is shown.
    void WatchBestButtonPressed();

    /// What PickedLevelText says for 0-based `level` with `stars` best stars.
    static std::string PickedLabel(int level, int stars);

    int totalLevels() const { return TotalLevels_; }
    int unlockedLevelsCount() const { return UnlockedLevelsCount_; }

private:
    void CollectLevelButtons();
    void ShowPicked(int level);

    int TotalLevels_ = kTotalLevels;
    int UnlockedLevelsCount_ = 0;
    int pickedLevel_ = 0;
};

}  // namespace lockhaul
