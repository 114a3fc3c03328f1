/*
 * Keeps one input state for the whole process, written by the backend and read through the
 * getters. Each frame starts with BeginFrame, then the events are fed in, then the game reads;
 * calling BeginFrame after the events would wipe that frame's presses and text.
 */
#include "platform/engine/input.hpp"

#include <algorithm>

namespace lockhaul {
namespace {

struct State {
    std::set<Key> held;
    std::set<Key> down;
    std::set<Key> up;
    std::vector<Pointer> pointers;
    Vec3 acceleration{0, -1, 0};
    std::string text;
    float steer = 0, throttle = 0, brake = 0;
};

State& S() {
    static State state;
    return state;
}

// The result points into the vector, so it is valid only until a pointer is added or erased.
Pointer* FindPointer(int id) {
    for (Pointer& p : S().pointers) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

bool Input::GetKeyDown(Key key) {
    return S().down.count(key) > 0;
}
bool Input::GetKey(Key key) {
    return S().held.count(key) > 0;
}
bool Input::GetKeyUp(Key key) {
    return S().up.count(key) > 0;
}
const std::vector<Pointer>& Input::pointers() {
    return S().pointers;
}
Vec3 Input::acceleration() {
    return S().acceleration;
}
const std::string& Input::typedText() {
    return S().text;
}
float Input::gamepadSteer() {
    return S().steer;
}
float Input::gamepadThrottle() {
    return S().throttle;
}
float Input::gamepadBrake() {
    return S().brake;
}

void Input::BeginFrame() {
    State& s = S();
    s.down.clear();
    s.up.clear();
    s.text.clear();
    // A lifted pointer stays listed until here, so that readers get one frame to see `released`.
    std::erase_if(s.pointers, [](const Pointer& p) { return p.released; });
    for (Pointer& p : s.pointers) {
        p.down = false;
    }
}

void Input::PressKey(Key key) {
    // A repeated press of a held key inserts nothing, so key repeat gives no second down.
    if (S().held.insert(key).second) {
        S().down.insert(key);
    }
}

void Input::ReleaseKey(Key key) {
    // A release without a press is ignored. A tap within one frame appears in both `down` and
    // `up`, but not in `held`.
    if (S().held.erase(key) > 0) {
        S().up.insert(key);
    }
}

void Input::PointerDown(int id, Vec2 position) {
    Pointer* p = FindPointer(id);
    if (!p) {
        S().pointers.push_back({id, position, true, true, false});
        return;
    }
    // The id came back before its old entry was erased, so the entry is reused.
    p->position = position;
    p->down = true;
    p->held = true;
    p->released = false;
}

void Input::PointerMove(int id, Vec2 position) {
    if (Pointer* p = FindPointer(id)) {
        p->position = position;
    }
}

void Input::PointerUp(int id, Vec2 position) {
    // `down` is left alone, so a quick tap shows both down and released.
    if (Pointer* p = FindPointer(id)) {
        p->position = position;
        p->held = false;
        p->released = true;
    }
}

void Input::SetAcceleration(Vec3 g) {
    S().acceleration = g;
}
void Input::AddText(const std::string& text) {
    S().text += text;
}
void Input::SetGamepad(float steer, float throttle, float brake) {
    S().steer = std::clamp(steer, -1.0f, 1.0f);
    S().throttle = std::clamp(throttle, 0.0f, 1.0f);
    S().brake = std::clamp(brake, 0.0f, 1.0f);
}

void Input::Reset() {
    S() = State{};
}

}  // namespace lockhaul
