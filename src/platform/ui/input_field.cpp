/*
 * Edits one line of UTF-8 text held in text_ and mirrors it to the label and the placeholder
 * through ShowText. Changes made by SetText, typing or Backspace also pass through Changed, which
 * invokes onValueChanged; SetTextWithoutNotify and Awake only refresh the display. Typing and
 * Backspace act only while focused_ is set. Press asks the UiSystem for focus, and
 * DeactivateInputField and OnDisable give it up. The limit and the caret count code points, while
 * the string is stored and cut in bytes.
 */
#include "platform/ui/input_field.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/utf8.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_property.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {
namespace {

// Keeps the well-formed code points of `text`, dropping every byte that is not part of one.
std::string WellFormed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8::CodePointLength(text, at);
        // A length of 0 means no well-formed code point starts here; skipping a single byte lets
        // decoding pick up again at the next one.
        if (length == 0) {
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

// Counts the bytes that are not continuation bytes, which is the number of code points as long as
// the text is well formed: "é" is C3 A9 and counts once.
int CountCharacters(std::string_view text) {
    int count = 0;
    for (const char c : text) {
        count += Utf8::IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return count;
}

// Needs a non-empty argument, because front() is read before the size is looked at.
bool IsControl(std::string_view character) {
    const unsigned char first = static_cast<unsigned char>(character.front());
    return character.size() == 1 && (first < 0x20 || first == 0x7F);
}

}  // namespace

void InputField::SetText(std::string text) {
    // The comparison is made after cleaning and clamping: with a limit of 3, setting "abcd" over
    // "abc" invokes no listener.
    const std::string before = text_;
    SetTextWithoutNotify(std::move(text));
    if (text_ != before) {
        Changed();
    }
}

void InputField::SetTextWithoutNotify(std::string text) {
    // Cleaning comes before clamping, since the clamp counts lead bytes and stray bytes would
    // throw it off.
    text = WellFormed(text);
    ClampToLimit(text);
    text_ = std::move(text);
    allSelected_ = false;
    ShowText();
}

int InputField::caretPosition() const {
    return CountCharacters(text_);
}

void InputField::Press() {
    if (IsInteractable()) {
        UiSystem::Current().Focus(*this);
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) {
        return;
    }
    // The state is cleared before the calls below, so a listener that deactivates the field again
    // returns at the check above and onEndEdit does not run twice.
    focused_ = false;
    allSelected_ = false;
    UiSystem::Current().Unfocus(*this);
    onEndEdit.Invoke(OpArg(std::in_place_type<std::string>, text_));
}

int InputField::TypeText(std::string_view utf8) {
    // A listener may destroy the field; the handle notices.
    const Ref<InputField> self(this);
    int taken = 0;
    // focused_ is tested on each pass because a listener run by Changed may end the edit; the
    // characters left are then not typed.
    for (size_t at = 0; at < utf8.size() && focused_;) {
        const size_t length = Utf8::CodePointLength(utf8, at);
        if (length == 0) {
            ++at;
            continue;
        }
        const std::string_view character = utf8.substr(at, length);
        at += length;
        if (IsControl(character)) {
            continue;
        }
        // Only an accepted character replaces the selection; control characters and bad bytes were
        // skipped above. The limit needs no check here, since a positive one always has room for
        // one character in an emptied text.
        if (allSelected_) {
            text_.clear();
            allSelected_ = false;
        } else if (Full()) {
            continue;
        }
        text_.append(character);
        ++taken;
        Changed();
        // This has to come before the loop condition, which would read focused_ from a destroyed
        // field.
        if (!self) {
            break;
        }
    }
    return taken;
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) {
        return;
    }
    if (allSelected_) {
        text_.clear();
        allSelected_ = false;
    } else {
        // Takes off the trailing continuation bytes, then the lead byte: for "a€" (61 E2 82 AC),
        // AC and 82 go here and E2 below, leaving "a".
        while (!text_.empty() && Utf8::IsContinuation(static_cast<unsigned char>(text_.back()))) {
            text_.pop_back();
        }
        if (!text_.empty()) {
            text_.pop_back();
        }
    }
    Changed();
}

void InputField::Awake() {
    // A scene file may set the text before the limit.
    ClampToLimit(text_);
    ShowText();
}

void InputField::OnDisable() {
    // A hidden field stops editing quietly: its listeners may be going away with it.
    if (focused_) {
        focused_ = false;
        allSelected_ = false;
        if (UiSystem* ui = Engine::Current().FindSubsystem<UiSystem>()) {
            ui->Unfocus(*this);
        }
    }
}

bool InputField::Full() const {
    // A negative limit counts as no limit too, as in ClampToLimit.
    return characterLimit > 0 && CountCharacters(text_) >= characterLimit;
}

void InputField::Changed() {
    ShowText();
    onValueChanged.Invoke(OpArg(std::in_place_type<std::string>, text_));
}

void InputField::ShowText() {
    if (Text* label = textComponent.Get()) {
        label->SetText(text_);
    }
    // The placeholder is switched only while it is in the world; an unset label or placeholder is
    // skipped.
    if (GameObject* shown = placeholder.Get(); shown && shown->inWorld()) {
        shown->SetActive(text_.empty());
    }
}

void InputField::ClampToLimit(std::string& text) const {
    if (characterLimit <= 0) {
        return;
    }
    int count = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        // count holds the characters before this byte, so the cut lands on the first byte of the
        // first one too many: a limit of 2 on "aéb" (61 C3 A9 62) cuts at byte 3 and keeps "aé".
        if (!Utf8::IsContinuation(static_cast<unsigned char>(text[at])) &&
            count++ == characterLimit) {
            text.resize(at);
            return;
        }
    }
}

// Setting the "text" property goes through the quiet setter, whereas the "SetText" operation
// notifies listeners of a change.
LOCKHAUL_COMPONENT(InputField,
                   ui_detail::Property<std::string, InputField>("text", &InputField::text,
                                                                &InputField::SetTextWithoutNotify),
                   field("textComponent", &InputField::textComponent),
                   field("placeholder", &InputField::placeholder),
                   field("characterLimit", &InputField::characterLimit),
                   field("interactable", &InputField::interactable),
                   field("onValueChanged", &InputField::onValueChanged),
                   field("onEndEdit", &InputField::onEndEdit),
                   field("normalColor", &InputField::normalColor),
                   field("pressedColor", &InputField::pressedColor),
                   field("disabledColor", &InputField::disabledColor),
                   operation("SetText", &InputField::SetText),
                   operation("ActivateInputField", &InputField::ActivateInputField),
                   operation("DeactivateInputField", &InputField::DeactivateInputField));

}  // namespace lockhaul
