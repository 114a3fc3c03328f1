#pragma once

#include <map>
#include <optional>

#include <SDL.h>

#include "platform/engine/input.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// Turns SDL's events into the frame's Input: keys (the Android back key is Escape), the mouse
/// as pointer 0, each touch finger as a pointer of its own (1 and up), typed text, the first
/// game controller (left stick steers, right trigger drives, left trigger brakes, A is Return,
/// B is the back key), and tilt from the accelerometer, or from Q and E on a desktop without one.
class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Opens the accelerometer when the device has one (game controllers open as they are
    /// plugged in). SDL's video, sensor and game controller parts must be initialised.
    void Open();
    /// Closes what Open and the events opened.
    void Close();

    /// Feeds one event into Input. `pixelsPerPoint` converts window coordinates to the
    /// drawable's pixels (HiDPI); `drawableSize` scales touch positions (given as fractions).
    void Handle(const SDL_Event& event, Vec2 pixelsPerPoint, Vec2 drawableSize);
    /// Once a frame, after the events: the controller's axes and the tilt.
    void Update(double realDeltaSeconds);
    /// Lifts every pointer and key (the window lost focus, or an ad took over the screen), so
    /// nothing stays held.
    void ReleaseAll();

    /// The game's key for an SDL key, if it has one.
    static std::optional<Key> MapKey(SDL_Keycode key);
    /// The simulated acceleration (in g) for keyboard tilt: `amount` from -1 (full left) to 1
    /// (full right) leans the device's gravity towards that side.
    static Vec3 KeyTilt(float amount);
    /// How far a stick's axis value (-32768..32767) counts, with a dead zone round the centre.
    static float AxisValue(int raw);

    static constexpr float kMaxKeyTiltG = 0.6f;       // x of gravity at full key tilt
    static constexpr float kKeyTiltPerSecond = 3.0f;  // how fast key tilt leans and returns
    static constexpr float kStickDeadZone = 0.12f;

private:
    int PointerFor(SDL_FingerID finger);

    SDL_Sensor* accelerometer_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    std::map<SDL_FingerID, int> fingers_;
    bool mouseHeld_ = false;
    bool tiltLeft_ = false;
    bool tiltRight_ = false;
    float keyTilt_ = 0;
};

}  // namespace lockhaul
