#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"

namespace lockhaul {

class Image;
class Text;

/// The one persistent scene loader: shows the loading screen with its bar and percentage while
/// the engine loads the next scene, offers an interstitial for every scene but the main menu, and
/// leaves the screen up until a controller of the arriving scene calls HideLoading.
class LoadingManager : public Component {
public:
    static inline Ref<LoadingManager> Instance;

    Ref<GameObject> loadingScreen;  // lives on with the loader (a child of its object)
    Ref<Image> progressBar;         // fill amount 0..1 follows the progress
    Ref<Text> progressText;         // "49%"
    std::string SceneToLoad;        // the scene most recently requested

    void Awake() override;

    /// Shows the loading screen and starts loading `SceneName` (passed to the engine as given).
    /// Throws std::runtime_error, after the load has started, when no ad policy is registered.
    void LoadScene(std::string SceneName);
    /// Hides the loading screen and stops every routine of the loader, a running load included.
    void HideLoading();

    /// The percentage label for a progress of 0..1: truncated toward zero, "49%" for 0.499.
    static std::string ProgressLabel(float progress);

private:
    Routine LoadSceneAsync();
    void ShowProgress(float progress);
};

}  // namespace lockhaul
