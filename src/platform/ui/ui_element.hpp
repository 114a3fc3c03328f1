#pragma once

#include "platform/ui/ui_rect.hpp"

namespace lockhaul {

class Canvas;
class GameObject;
class Image;
class InputField;
class Selectable;
class Text;

/// One object of the user interface as it is drawn this frame, for the renderer and for hit
/// testing. Elements come in draw order: later ones are drawn on top. On one object the image is
/// drawn first, then the text. The pointers are the object's enabled widget components (null
/// when absent); they stay valid until the world changes (see UiSystem::Refresh).
struct UiElement {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    /// The object's rect in screen pixels, origin top-left.
    UiRect rect;
    /// Screen pixels per layout unit (font sizes are in layout units).
    float scale = 1;
    /// Position in the draw order, 0 first (at the bottom).
    int drawOrder = 0;
    Image* image = nullptr;
    Text* text = nullptr;
    /// The first enabled Button, Toggle or InputField on the object (its state tints the image).
    Selectable* selectable = nullptr;
    /// The focused input field whose `textComponent` is this element's text: the renderer draws
    /// its caret (InputField::caretPosition) in this text.
    const InputField* caretOf = nullptr;
};

}  // namespace lockhaul
