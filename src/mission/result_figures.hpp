#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Text;

/// Which result a result screen tells.
enum class MissionResult {
    Won = 0,
    CargoLost = 1,
    TimeUp = 2,
};

/// The figures of a result screen, filled in the moment the screen is shown: the time taken and
/// the time left, the cargo kept of the load, the pieces lost with the losses the level allowed,
/// and for a win the stars of this run, marked when they beat the level's stored best. The outcome
/// controller shows the screen before it stores a win's stars, so the best read here is the one
/// before this run.
class ResultFigures : public Component {
public:
    MissionResult result = MissionResult::Won;
    Ref<Text> timeTakenText;
    Ref<Text> timeLeftText;
    Ref<Text> cargoText;
    Ref<Text> lossesText;
    Ref<Text> starsText;
    Ref<GameObject> newBestMark;

    void OnEnable() override;

    /// "★★☆" for `stars` of three.
    static std::string StarsLine(int stars);
};

}  // namespace lockhaul
