#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {

inline void PrintTo(const UiRect& r, std::ostream* os) {
    *os << "{x " << r.x << ", y " << r.y << ", w " << r.width << ", h " << r.height << "}";
}

}  // namespace lockhaul

namespace lockhaul::testing {

/// A fresh engine with a 1920x1080 screen, quiet logs and no input, plus helpers that build
/// small interfaces and play pointer input frame by frame.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Input::Reset();
        Screen::SetSize(1920, 1080);
    }
    void TearDown() override {
        Input::Reset();
        Screen::SetSize(1920, 1080);
        Log::SetEcho(true);
    }

    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        GameObject* object = engine.CreateObject(name);
        object->AddComponent<Canvas>()->sortOrder = sortOrder;
        return object;
    }
    /// An object with a RectTransform pinned at the parent's centre, `size` layout units big,
    /// offset by `position`.
    GameObject* MakeRect(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
        GameObject* object = engine.CreateObject(name, &parent->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        return object;
    }
    /// A button (an image and a Button) that counts its clicks in `clicks`.
    Button* MakeButton(const std::string& name, GameObject* parent, Vec2 position, Vec2 size,
                       int* clicks) {
        GameObject* object = MakeRect(name, parent, position, size);
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        button->onClick.AddListener([clicks](const OpArg&) { ++*clicks; });
        return button;
    }

    /// Runs one frame and settles the input for the next, as the backends do.
    void Step() {
        engine.Frame(1.0 / 60);
        Input::BeginFrame();
    }
    /// A finger down at `at` in one frame and up at `releaseAt` in the next.
    void Tap(Vec2 at, Vec2 releaseAt) {
        Input::PointerDown(0, at);
        Step();
        Input::PointerUp(0, releaseAt);
        Step();
    }
    void Tap(Vec2 at) { Tap(at, at); }

    Engine engine;
};

}  // namespace lockhaul::testing
