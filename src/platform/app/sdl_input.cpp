/*
 * Translates SDL's events and device readings into calls on Input. Handle takes events one at a
 * time and remembers what must outlast a single event: the held mouse button, the number given to
 * each finger and whether Q or E is down. Update runs once a frame after the events, polls the
 * controller's axes and reports an acceleration from the sensor or, without one, from the Q and E
 * state. The accelerometer and controller handles may each be null, and device events in Handle
 * can open or close the controller at run time.
 */
#include "platform/app/sdl_input.hpp"

#include <algorithm>
#include <cmath>

namespace lockhaul {

SdlInput::~SdlInput() {
    Close();
}

void SdlInput::Open() {
    // Stops at the first accelerometer found. If there is none, or it fails to open, the handle
    // stays null and Update falls back to keyboard tilt.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            break;
        }
    }
    // The handle is part of the loop condition, so a controller that fails to open does not stop
    // the search for another.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
        }
    }
}

// Handles are nulled once closed, so the destructor's call after an explicit Close has nothing
// left to close.
void SdlInput::Close() {
    if (accelerometer_) {
        SDL_SensorClose(accelerometer_);
        accelerometer_ = nullptr;
    }
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
}

std::optional<Key> SdlInput::MapKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_c:
            return Key::C;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F11:
            return Key::F11;
        case SDLK_TAB:
            return Key::Tab;
        default:
            return std::nullopt;
    }
}

Vec3 SdlInput::KeyTilt(float amount) {
    // A non-finite amount counts as level. The y below completes a vector of length 1 g: full
    // right gives x = 0.6 and y = -sqrt(1 - 0.36) = -0.8.
    const float x = std::clamp(std::isfinite(amount) ? amount : 0.0f, -1.0f, 1.0f) * kMaxKeyTiltG;
    return Vec3(x, -std::sqrt(1 - x * x), 0);
}

float SdlInput::AxisValue(int raw) {
    // The negative end reaches one step further than the positive one, so -32768 divides to
    // slightly below -1 and the clamp brings it back.
    const float value = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    // With the rescaling below, 0.12 maps to 0, 0.56 to 0.44 / 0.88 = 0.5 and 1 to 1, so the value
    // does not jump at the edge of the dead zone.
    if (std::abs(value) < kStickDeadZone) {
        return 0;
    }
    // Rescaled so the stick starts from 0 just outside the dead zone.
    return std::copysign((std::abs(value) - kStickDeadZone) / (1 - kStickDeadZone), value);
}

int SdlInput::PointerFor(SDL_FingerID finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) {
        return it->second;
    }
    // Picks the lowest number no finger holds, starting at 1 because 0 is the mouse. If fingers 1
    // and 2 are down and the first lifts, the next touch becomes 1 again.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    fingers_[finger] = id;
    return id;
}

void SdlInput::Handle(const SDL_Event& event, Vec2 pixelsPerPoint, Vec2 drawableSize) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            // Q and E are followed here as held states for Update, since MapKey has no entry for
            // them. A repeat merely sets the same value again, so this can come before the repeat
            // check.
            if (event.key.keysym.sym == SDLK_q) {
                tiltLeft_ = down;
            } else if (event.key.keysym.sym == SDLK_e) {
                tiltRight_ = down;
            }
            // Auto-repeat of a held key is dropped, so one physical press reaches Input as one
            // PressKey.
            if (event.key.repeat) {
                break;
            }
            if (auto key = MapKey(event.key.keysym.sym)) {
                down ? Input::PressKey(*key) : Input::ReleaseKey(*key);
            }
            break;
        }
        case SDL_TEXTINPUT:
            Input::AddText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as fingers; SDL's copies of them as mouse events are skipped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                break;
            }
            {
                // Mouse positions come in window points: with a factor of 2, (100, 50) becomes
                // pixel (200, 100).
                const Vec2 at(static_cast<float>(event.button.x) * pixelsPerPoint.x,
                              static_cast<float>(event.button.y) * pixelsPerPoint.y);
                mouseHeld_ = event.type == SDL_MOUSEBUTTONDOWN;
                mouseHeld_ ? Input::PointerDown(0, at) : Input::PointerUp(0, at);
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only between a left press handled here and its release, so neither
            // hovering nor a press the caller kept for an ad drags pointer 0.
            if (event.motion.which != SDL_TOUCH_MOUSEID && mouseHeld_) {
                Input::PointerMove(0, Vec2(static_cast<float>(event.motion.x) * pixelsPerPoint.x,
                                           static_cast<float>(event.motion.y) * pixelsPerPoint.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions are fractions of the window, so 0.5 on a 1080 pixel wide drawable is
            // 540.
            const Vec2 at(event.tfinger.x * drawableSize.x, event.tfinger.y * drawableSize.y);
            const int id = PointerFor(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                Input::PointerDown(id, at);
            } else if (event.type == SDL_FINGERMOTION) {
                Input::PointerMove(id, at);
            } else {
                Input::PointerUp(id, at);
                // Frees the pointer number for the next finger. SDL may use a new finger id for
                // each touch, so entries left behind would pile up.
                fingers_.erase(event.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, as SDL_GameControllerOpen expects; for the
            // removal below it is an instance id, hence the different lookup there. A second
            // controller is ignored while one is open.
            if (!controller_) {
                controller_ = SDL_GameControllerOpen(event.cdevice.which);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) ==
                                   event.cdevice.which) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
                // Update stops reporting axes once the handle is null, so the last steering and
                // throttle must be zeroed here.
                Input::SetGamepad(0, 0, 0);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            // Stays empty for a button without a case, which is then ignored.
            std::optional<Key> key;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    key = Key::Return;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK:
                    key = Key::Escape;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    key = Key::Up;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    key = Key::Down;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    key = Key::Left;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    key = Key::Right;
                    break;
                default:
                    break;
            }
            if (key) {
                down ? Input::PressKey(*key) : Input::ReleaseKey(*key);
            }
            break;
        }
        default:
            break;
    }
}

void SdlInput::Update(double realDeltaSeconds) {
    if (controller_) {
        const float steer =
            AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        // SDL reports triggers from 0 to 32767, so AxisValue yields 0 to 1 here, and the dead zone
        // hides a trigger that does not quite return to rest.
        const float throttle =
            AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        const float brake =
            AxisValue(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        Input::SetGamepad(steer, throttle, brake);
    }
    if (accelerometer_) {
        float data[3] = {0, 0, 0};
        // SDL gives m/s², and the division turns it into g. After a failed read nothing is sent
        // for this frame.
        if (SDL_SensorGetData(accelerometer_, data, 3) == 0) {
            Input::SetAcceleration(Vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY);
        }
        // With an accelerometer open, Q and E have no effect on the tilt.
        return;
    }
    // Keyboard tilt leans towards the held side and settles back when released.
    const float target = (tiltRight_ ? 1.0f : 0.0f) - (tiltLeft_ ? 1.0f : 0.0f);
    // A frame of 1/60 s moves the tilt by at most 0.05, so a full lean from level takes a third of
    // a second. A negative time counts as 0, because clamp needs its lower bound not to exceed the
    // upper.
    const float step = kKeyTiltPerSecond * static_cast<float>(std::max(realDeltaSeconds, 0.0));
    keyTilt_ += std::clamp(target - keyTilt_, -step, step);
    Input::SetAcceleration(KeyTilt(keyTilt_));
}

void SdlInput::ReleaseAll() {
    // Walks the key values from 0 to Key::Tab, so a key numbered after Tab would not be lifted.
    for (int k = 0; k <= static_cast<int>(Key::Tab); ++k) {
        Input::ReleaseKey(static_cast<Key>(k));
    }
    // Works on a copy, so PointerUp may change Input's own list during the loop.
    const std::vector<Pointer> pointers = Input::pointers();
    for (const Pointer& pointer : pointers) {
        if (pointer.held) {
            Input::PointerUp(pointer.id, pointer.position);
        }
    }
    fingers_.clear();
    mouseHeld_ = false;
    // keyTilt_ keeps its value, so without an accelerometer the lean settles back over the next
    // Updates instead of snapping level.
    tiltLeft_ = tiltRight_ = false;
}

}  // namespace lockhaul
