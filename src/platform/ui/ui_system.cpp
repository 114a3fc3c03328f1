#include "platform/ui/ui_system.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"

namespace lockhaul {
namespace {

template <class T>
T* FirstEnabled(const GameObject& object) {
    for (T* component : object.GetComponents<T>()) {
        if (component->enabled()) {
            return component;
        }
    }
    return nullptr;
}

bool CatchesPresses(const UiElement& element) {
    return (element.image && element.image->raycastTarget) ||
           (element.text && element.text->raycastTarget) ||
           (element.selectable && element.selectable->IsInteractable());
}

// Where an object sits in the hierarchy: its root's place among the roots, then the sibling
// index of each object on the way down. Comparing keys gives the hierarchy (draw) order.
// Where an object stands in the hierarchy, comparable between objects: its root in the order of
// the engine's roots (persistent ones first, then the scene's, each in creation order), then
// the sibling indices down to it.
std::vector<uint64_t> HierarchyKey(const GameObject& object) {
    std::vector<uint64_t> key;
    const Transform* t = &object.transform();
    for (; t->parent(); t = t->parent()) {
        key.push_back(static_cast<uint64_t>(t->GetSiblingIndex()));
    }
    const GameObject& root = t->gameObject();
    key.push_back(root.order());
    key.push_back(root.persistent() ? 0 : 1);
    std::reverse(key.begin(), key.end());
    return key;
}

// Taps every widget on `object`, each checking its own interactable flag.
void Tap(GameObject& object) {
    std::vector<Ref<Selectable>> widgets;
    for (Selectable* widget : object.GetComponents<Selectable>()) {
        widgets.emplace_back(widget);
    }
    for (const Ref<Selectable>& widget : widgets) {
        if (Selectable* alive = widget.Get()) {
            alive->Press();
        }
    }
}

}  // namespace

UiSystem& UiSystem::Current() { return Engine::Current().Subsystem<UiSystem>(); }

void UiSystem::FrameBegin() {
    Refresh();
    HandlePointers();
    HandleTyping();
    UpdateStates();
}

void UiSystem::Present() { Refresh(); }

void UiSystem::OnObjectDestroyed(GameObject& object) {
    std::erase_if(elements_, [&](const UiElement& element) { return element.object == &object; });
}

void UiSystem::Refresh() {
    elements_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& canvas) { return !canvas; });
    struct Entry {
        Canvas* canvas;
        int sortOrder;
        std::vector<uint64_t> key;
    };
    std::vector<Entry> order;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* canvas = ref.Get();
        if (canvas->isActiveAndEnabled()) {
            order.push_back(
                {canvas, canvas->drawSortOrder(), HierarchyKey(canvas->gameObject())});
        }
    }
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.sortOrder != b.sortOrder) {
            return a.sortOrder < b.sortOrder;
        }
        return a.key < b.key;
    });
    for (const Entry& entry : order) {
        Visit(entry.canvas->gameObject(), *entry.canvas, entry.canvas->screenRect(),
              entry.canvas->scaleFactor());
    }
    const InputField* editing = focused_.Get();
    if (editing && editing->isFocused()) {
        if (const Text* label = editing->textComponent.Get()) {
            for (UiElement& element : elements_) {
                if (element.text == label) {
                    element.caretOf = editing;
                }
            }
        }
    }
}

void UiSystem::Visit(GameObject& object, Canvas& canvas, const UiRect& parentRect, float scale) {
    if (!object.activeInHierarchy()) {
        return;
    }
    const Canvas* own = object.GetComponent<Canvas>();
    if (own && own != &canvas) {
        return;  // a canvas of its own: drawn in its own turn (or hidden, when disabled)
    }
    UiRect rect = parentRect;
    if (own) {
        rect = canvas.screenRect();
    } else if (const RectTransform* layout = object.GetComponent<RectTransform>()) {
        rect = layout->LayoutIn(parentRect, scale);
    }
    UiElement element;
    element.object = &object;
    element.canvas = &canvas;
    element.rect = rect;
    element.scale = scale;
    element.image = FirstEnabled<Image>(object);
    element.text = FirstEnabled<Text>(object);
    element.selectable = FirstEnabled<Selectable>(object);
    if (element.image || element.text || element.selectable) {
        element.drawOrder = static_cast<int>(elements_.size());
        elements_.push_back(element);
    }
    for (Transform* child : object.transform().children()) {
        Visit(child->gameObject(), canvas, rect, scale);
    }
}

const UiElement* UiSystem::Raycast(Vec2 point) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (it->rect.Contains(point) && CatchesPresses(*it)) {
            return &*it;
        }
    }
    return nullptr;
}

GameObject* UiSystem::PressTargetAt(Vec2 point) const {
    const UiElement* hit = Raycast(point);
    if (!hit) {
        return nullptr;
    }
    for (Transform* t = &hit->object->transform(); t; t = t->parent()) {
        GameObject& object = t->gameObject();
        bool hasWidget = false;
        for (Selectable* widget : object.GetComponents<Selectable>()) {
            if (widget->IsInteractable()) {
                return &object;
            }
            hasWidget = hasWidget || widget->enabled();
        }
        if (hasWidget) {
            return nullptr;  // the nearest widget is not interactable: it swallows the press
        }
    }
    return nullptr;
}

void UiSystem::HandlePointers() {
    const std::vector<Pointer> pointers = Input::pointers();
    std::erase_if(presses_, [&](const auto& press) {
        return std::none_of(pointers.begin(), pointers.end(),
                            [&](const Pointer& p) { return p.id == press.first; });
    });
    for (const Pointer& pointer : pointers) {
        if (pointer.down) {
            GameObject* target = PressTargetAt(pointer.position);
            const Ref<GameObject> targetRef(target);
            EndEditUnless(target);
            if (targetRef) {
                presses_[pointer.id] = targetRef;
            } else {
                presses_.erase(pointer.id);
            }
        }
        if (pointer.released) {
            auto it = presses_.find(pointer.id);
            if (it == presses_.end()) {
                continue;
            }
            GameObject* pressed = it->second.Get();
            presses_.erase(it);
            if (pressed && pressed->activeInHierarchy() &&
                PressTargetAt(pointer.position) == pressed) {
                Tap(*pressed);
                Refresh();
            }
        }
    }
}

void UiSystem::HandleTyping() {
    InputField* field = focused_.Get();
    if (!field || !field->isFocused()) {
        return;
    }
    if (!field->IsInteractable()) {
        field->DeactivateInputField();
        return;
    }
    if (!Input::typedText().empty()) {
        field->TypeText(Input::typedText());
    }
    if (Input::GetKeyDown(Key::Backspace) && (field = focused_.Get())) {
        field->Backspace();
    }
    if (Input::GetKeyDown(Key::Return) && (field = focused_.Get())) {
        field->DeactivateInputField();
    }
}

void UiSystem::UpdateStates() {
    for (const Ref<Selectable>& widget : marked_) {
        if (Selectable* alive = widget.Get()) {
            alive->pressed_ = false;
            alive->hovered_ = false;
        }
    }
    marked_.clear();
    for (const Pointer& pointer : Input::pointers()) {
        if (!pointer.held) {
            continue;
        }
        GameObject* over = PressTargetAt(pointer.position);
        if (!over) {
            continue;
        }
        auto press = presses_.find(pointer.id);
        const bool pressing = press != presses_.end() && press->second.Get() == over;
        for (Selectable* widget : over->GetComponents<Selectable>()) {
            widget->hovered_ = true;
            widget->pressed_ = widget->pressed_ || pressing;
            marked_.emplace_back(widget);
        }
    }
}

void UiSystem::EndEditUnless(const GameObject* target) {
    InputField* field = focused_.Get();
    if (field && field->isFocused() && &field->gameObject() != target) {
        field->DeactivateInputField();
        Refresh();
    }
}

UiSystem::Result UiSystem::Press(GameObject& object) {
    if (!object.activeInHierarchy()) {
        return Result::NotActive;
    }
    std::vector<Ref<Selectable>> widgets;
    bool any = false;
    auto collect = [&](auto list) {
        for (Selectable* widget : list) {
            any = true;
            if (widget->IsInteractable()) {
                widgets.emplace_back(widget);
            }
        }
    };
    collect(object.GetComponents<Button>());
    collect(object.GetComponents<Toggle>());
    if (!any) {
        return Result::NoWidget;
    }
    if (widgets.empty()) {
        return Result::NotInteractable;
    }
    EndEditUnless(&object);
    for (const Ref<Selectable>& widget : widgets) {
        if (Selectable* alive = widget.Get()) {
            alive->Press();
        }
    }
    Refresh();
    return Result::Done;
}

UiSystem::Result UiSystem::Type(GameObject& object, std::string_view text) {
    if (!object.activeInHierarchy()) {
        return Result::NotActive;
    }
    InputField* found = object.GetComponent<InputField>();
    if (!found) {
        return Result::NoWidget;
    }
    if (!found->IsInteractable()) {
        return Result::NotInteractable;
    }
    const Ref<InputField> field(found);
    found->Press();
    if (field && field->isFocused()) {
        // Like a fresh tap, even on the field already being edited: the typing replaces the text.
        field->allSelected_ = !field->text_.empty();
        if (text.empty()) {
            field->Backspace();  // the whole text is selected: this clears it
        } else {
            field->TypeText(text);
        }
    }
    if (field) {
        field->DeactivateInputField();
    }
    Refresh();
    return Result::Done;
}

InputField* UiSystem::focused() const { return focused_.Get(); }

void UiSystem::Focus(InputField& field) {
    const Ref<InputField> wanted(&field);
    InputField* current = focused_.Get();
    if (current == &field && field.focused_) {
        return;
    }
    if (current && current->isFocused()) {
        current->DeactivateInputField();
    }
    if (!wanted) {
        return;  // the other field's end-of-edit listeners removed this one
    }
    focused_ = &field;
    field.focused_ = true;
    field.allSelected_ = !field.text_.empty();
}

void UiSystem::Unfocus(InputField& field) {
    if (focused_.Get() == &field) {
        focused_ = nullptr;
    }
}

void UiSystem::AddCanvas(Canvas& canvas) {
    if (std::none_of(canvases_.begin(), canvases_.end(),
                     [&](const Ref<Canvas>& c) { return c.Get() == &canvas; })) {
        canvases_.emplace_back(&canvas);
    }
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

}  // namespace lockhaul
