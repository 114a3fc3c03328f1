#pragma once

#include <string>

namespace lockhaul {

/// The window's record of how long each scene took to arrive, written to the log once per
/// arrival (the start-up figures of the splash and the main menu among them):
///   "Window: scene NAME active N ms after start"      the engine made it the active scene;
///   "Window: scene NAME first drawn N ms after start" its first frame was on screen;
///   "Window: scene NAME takes input N ms after start" its first frame on screen that a press
///                                                     reaches (nothing covers it any more).
/// N counts from the launch (LaunchClock). A scene loaded again is a new arrival.
class SceneArrivalLog {
public:
    /// After the engine's frame: `activeScene` and `sceneId` are the engine's active scene's
    /// name and number (a scene loaded again gets a new number).
    void SceneRan(const std::string& activeScene, int sceneId, double millisecondsSinceLaunch);
    /// After the frame was presented; `takesInput` whether a press would reach the scene now.
    void FramePresented(bool takesInput, double millisecondsSinceLaunch);
    /// Whether the current arrival still waits for a frame that takes input (the caller asks the
    /// interface only while it does).
    bool WaitingForInput() const { return !scene_.empty() && !tookInput_; }

private:
    void Write(const char* what, double millisecondsSinceLaunch) const;

    std::string scene_;  // the arrival being followed (empty before the first scene)
    int sceneId_ = 0;
    bool drawn_ = false;
    bool tookInput_ = false;
};

}  // namespace lockhaul
