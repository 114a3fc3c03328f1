#pragma once

#include <string>
#include <string_view>

#include "platform/engine/event.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/selectable.hpp"

namespace lockhaul {

class Text;

/// A one-line text entry. A tap focuses it and selects its whole text, so the first character
/// typed replaces it (and Backspace clears it); typed characters then go after the caret at the
/// end. Return, a tap elsewhere, or DeactivateInputField ends the edit.
///   - `textComponent`: the label that shows the text (kept in step with it).
///   - `placeholder`: an object (usually a label) shown while the text is empty.
///   - `characterLimit`: the most characters (UTF-8 code points) the text holds; 0 = no limit.
///   - `onValueChanged(text)` runs on every change, `onEndEdit(text)` when an edit ends.
/// Control characters are not typed; invalid UTF-8 bytes are dropped.
class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<GameObject> placeholder;
    int characterLimit = 0;
    Event onValueChanged;
    Event onEndEdit;

    /// The text (UTF-8).
    const std::string& text() const { return text_; }
    /// Sets the text (cut to the character limit); `onValueChanged` runs when it changes.
    void SetText(std::string text);
    /// Sets the text (cut to the character limit) without running `onValueChanged`.
    void SetTextWithoutNotify(std::string text);

    /// Whether the field is being edited.
    bool isFocused() const { return focused_; }
    /// Whether the whole text is selected (just after focusing).
    bool allSelected() const { return focused_ && allSelected_; }
    /// The caret, in characters from the start of the text (it stays at the end).
    int caretPosition() const;
    /// The caret as a byte offset into `text()`.
    size_t caretByteOffset() const { return text_.size(); }

    /// Focuses the field, as a tap does, when it is interactable; the edit of any other field
    /// ends first.
    void Press() override;
    void ActivateInputField() { Press(); }
    /// Ends the edit: `onEndEdit` runs with the text. Nothing when the field is not focused.
    void DeactivateInputField();

    /// Types `utf8` into the focused field character by character, each change running
    /// `onValueChanged`. Returns the number of characters taken (none when not focused).
    int TypeText(std::string_view utf8);
    /// Deletes the selection, or the last character, when focused.
    void Backspace();

    void Awake() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    /// Whether one more character would pass the limit.
    bool Full() const;
    void Changed();
    void ShowText();
    void ClampToLimit(std::string& text) const;

    std::string text_;
    bool focused_ = false;
    bool allSelected_ = false;
};

}  // namespace lockhaul
