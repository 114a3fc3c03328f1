#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// Where a text sits in its rect, row by row: upper-left (0) to lower-right (8).
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text label drawn in its object's rect. `fontSize` is in layout units (the drawing scales it
/// with the canvas). A label catches presses only with `raycastTarget` set, so a label laid over
/// a button never steals its taps (a press on the button's own label reaches the button).
class Text : public Component {
public:
    Color color{0.196f, 0.196f, 0.196f, 1};
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool raycastTarget = false;

    /// The label's text (UTF-8).
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// `alignment`, with a value outside 0..8 (a damaged scene) read as upper-left.
    TextAnchor anchor() const;
    /// The horizontal (0 left, 1 centre, 2 right) and vertical (0 top, 1 middle, 2 bottom) parts
    /// of the alignment.
    int horizontalAlignment() const { return static_cast<int>(anchor()) % 3; }
    int verticalAlignment() const { return static_cast<int>(anchor()) / 3; }

private:
    std::string text_;
};

}  // namespace lockhaul
