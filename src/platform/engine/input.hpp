#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"

namespace lockhaul {

/// Keys the game and the platform read. Escape doubles as the phone's back key.
enum class Key {
    Escape,
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    Space,
    Return,
    Backspace,
    C,
    F1,
    F11,
    Tab,
};

/// One touch or mouse contact in screen pixels (origin top-left).
struct Pointer {
    int id = 0;
    Vec2 position{0, 0};
    bool down = false;      // pressed this frame
    bool held = false;      // currently touching
    bool released = false;  // lifted this frame
};

/// The frame's input: filled by the backend before each frame, read by game and platform code.
class Input {
public:
    /// Whether the key went down this frame.
    static bool GetKeyDown(Key key);
    /// Whether the key is held.
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    /// Current contacts (touches, or the mouse as touch id 0).
    static const std::vector<Pointer>& pointers();
    /// The device's acceleration in g, x to the right of the screen, y up it, z out of it
    /// (desktop: simulated by keys).
    static Vec3 acceleration();
    /// Text typed this frame (for input fields).
    static const std::string& typedText();
    /// Gamepad left stick x in [-1, 1] and triggers in [0, 1] (0 without a gamepad).
    static float gamepadSteer();
    static float gamepadThrottle();
    static float gamepadBrake();

    // ---- fed by the backend --------------------------------------------------------------
    /// Starts a new frame: keys and pointers pressed or released last frame settle.
    static void BeginFrame();
    static void PressKey(Key key);
    static void ReleaseKey(Key key);
    static void PointerDown(int id, Vec2 position);
    static void PointerMove(int id, Vec2 position);
    static void PointerUp(int id, Vec2 position);
    static void SetAcceleration(Vec3 g);
    static void AddText(const std::string& text);
    static void SetGamepad(float steer, float throttle, float brake);
    static void Reset();
};

}  // namespace lockhaul
