/*
 * Turns the object trees under the canvases into a flat list of elements in draw order, and routes
 * pointers and typed keys to the widgets in it. Refresh works in two stages: Gather walks the
 * hierarchy again when its last result no longer holds, and LayOut recomputes the rects each time.
 * A frame refreshes before it handles input because hit testing reads the laid-out elements, and
 * it marks the pressed and hovered widgets last. Widget calls can run listeners that destroy
 * objects, so Refs are held across them and the elements are refreshed afterwards.
 */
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

// An interactable widget catches presses even when its image and text have raycastTarget off. A
// plain image with the flag on also catches them, which blocks whatever lies beneath it.
bool CatchesPresses(const UiElement& element) {
    return (element.image && element.image->raycastTarget) ||
           (element.text && element.text->raycastTarget) ||
           (element.selectable && element.selectable->IsInteractable());
}

// Whether `a` stands before `b` in the hierarchy: roots in the order of the engine's roots
// (persistent ones first, then the scene's, each in creation order), then sibling indices down,
// an object before its own descendants.
bool HierarchyBefore(const Transform& a, const Transform& b) {
    auto depth = [](const Transform* t) {
        int d = 0;
        for (; t->parent(); t = t->parent()) {
            ++d;
        }
        return d;
    };
    const Transform* x = &a;
    const Transform* y = &b;
    int dx = depth(x);
    int dy = depth(y);
    for (; dx > dy; --dx) {
        x = x->parent();
    }
    for (; dy > dx; --dy) {
        y = y->parent();
    }
    // With both at equal depth, meeting here means one object is an ancestor of the other, or they
    // are the same. For the same object the depths are equal and the result is false, as std::sort
    // requires of its ordering.
    if (x == y) {
        return depth(&a) < depth(&b);  // one holds the other
    }
    // Climbs in step until the two are siblings, or both are roots with a null parent. For depths
    // 3 and 1, the first has already climbed two levels, so neither side runs out of parents
    // early.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    if (x->parent()) {
        return x->GetSiblingIndex() < y->GetSiblingIndex();
    }
    const GameObject& rootX = x->gameObject();
    const GameObject& rootY = y->gameObject();
    if (rootX.persistent() != rootY.persistent()) {
        return rootX.persistent();
    }
    return rootX.order() < rootY.order();
}

// Taps every widget on `object`, each checking its own interactable flag.
void Tap(GameObject& object) {
    // Collected as Refs before the first Press, since a listener may destroy a widget further down
    // the list; its Ref then gives null and it is skipped.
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

UiSystem& UiSystem::Current() {
    return Engine::Current().Subsystem<UiSystem>();
}

void UiSystem::FrameBegin() {
    Refresh();
    HandlePointers();
    HandleTyping();
    UpdateStates();
}

void UiSystem::Present() {
    Refresh();
}

void UiSystem::OnObjectDestroyed(GameObject& object) {
    // Elements are dropped at once because they hold raw pointers and can be read before the next
    // Refresh. The gathered nodes still point at the object, so gatherNeeded_ must be set: it
    // makes Refresh rebuild them without looking at them first.
    std::erase_if(elements_, [&](const UiElement& element) { return element.object == &object; });
    gatherNeeded_ = true;
}

void UiSystem::OnActivationChanged(GameObject& object, bool) {
    // The flag is tested first for more than speed: once it is set, canvasTurns_ may hold pointers
    // to canvases that are gone, and ShownByACanvas would follow them.
    if (!gatherNeeded_ && ShownByACanvas(object)) {
        gatherNeeded_ = true;
    }
}

void UiSystem::OnComponentChanged(Component& component) {
    if (!gatherNeeded_ && ShownByACanvas(component.gameObject())) {
        gatherNeeded_ = true;
    }
}

bool UiSystem::ShownByACanvas(const GameObject& object) const {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const CanvasTurn& turn : canvasTurns_) {
            if (&turn.canvas->gameObject() == &t->gameObject()) {
                return true;
            }
        }
    }
    return false;
}

void UiSystem::Refresh() {
    if (gatherNeeded_ || !GatheredStillHolds()) {
        Gather();
    }
    LayOut();
}

// A lower sort order is drawn earlier and so ends up underneath; equal orders fall back to the
// hierarchy. Gather sorts with this and GatheredStillHolds checks with it, so both must agree on
// one rule.
bool UiSystem::DrawnBefore(const CanvasTurn& a, const CanvasTurn& b) {
    if (a.sortOrder != b.sortOrder) {
        return a.sortOrder < b.sortOrder;
    }
    return HierarchyBefore(a.canvas->transform(), b.canvas->transform());
}

bool UiSystem::GatheredStillHolds() const {
    for (const CanvasTurn& turn : canvasTurns_) {
        if (turn.canvas->drawSortOrder() != turn.sortOrder) {
            return false;
        }
    }
    // A root made persistent, say, moves its canvases in the hierarchy order.
    for (size_t i = 1; i < canvasTurns_.size(); ++i) {
        if (DrawnBefore(canvasTurns_[i], canvasTurns_[i - 1])) {
            return false;
        }
    }
    // Re-parenting and sibling moves show as a changed list of children.
    for (const Node& node : nodes_) {
        const std::vector<Transform*>& children = node.object->transform().children();
        // The count is compared first, which keeps std::equal inside this node's slice of
        // shownChildren_.
        if (children.size() != node.childCount ||
            !std::equal(children.begin(), children.end(),
                        shownChildren_.begin() + node.firstChild)) {
            return false;
        }
    }
    return true;
}

void UiSystem::Gather() {
    gatherNeeded_ = false;
    canvasTurns_.clear();
    nodes_.clear();
    shownChildren_.clear();
    // Dead Refs go first, so the loop below can use each canvas without a null check.
    std::erase_if(canvases_, [](const Ref<Canvas>& canvas) { return !canvas; });
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* canvas = ref.Get();
        if (canvas->isActiveAndEnabled()) {
            canvasTurns_.push_back({canvas, canvas->drawSortOrder()});
        }
    }
    std::sort(canvasTurns_.begin(), canvasTurns_.end(), DrawnBefore);
    for (const CanvasTurn& turn : canvasTurns_) {
        // A parent of -1 marks the top node of a turn, which LayOut gives the canvas's screen
        // rect.
        GatherFrom(turn.canvas->gameObject(), *turn.canvas, -1);
    }
    nodeRects_.resize(nodes_.size());
}

// Walks depth first and stores an object before its children. That gives the draw order, with
// children over their parent and later siblings over earlier ones, and it lets LayOut find each
// parent's rect already computed. An inactive object ends the walk for its whole subtree.
void UiSystem::GatherFrom(GameObject& object, Canvas& canvas, int parent) {
    if (!object.activeInHierarchy()) {
        return;
    }
    Node node;
    node.object = &object;
    node.canvas = &canvas;
    node.parent = parent;
    const Canvas* own = nullptr;
    for (const auto& owned : object.components()) {
        Component* component = owned.get();
        // The canvas and layout are looked up before the enabled test, so they count even when
        // disabled: a disabled nested canvas still cuts its subtree off from the outer one, and a
        // disabled RectTransform still places its object.
        if (!own) {
            own = dynamic_cast<const Canvas*>(component);
        }
        if (!node.layout) {
            node.layout = dynamic_cast<const RectTransform*>(component);
        }
        if (!component->enabled()) {
            continue;
        }
        if (!node.image) {
            node.image = dynamic_cast<Image*>(component);
        }
        if (!node.text) {
            node.text = dynamic_cast<Text*>(component);
        }
        if (!node.selectable) {
            node.selectable = dynamic_cast<Selectable*>(component);
        }
    }
    if (own && own != &canvas) {
        return;  // a canvas of its own: drawn in its own turn (or hidden, when disabled)
    }
    if (own) {
        node.layout = nullptr;  // the canvas's own object fills its screen rect
    }
    const std::vector<Transform*>& children = object.transform().children();
    // Records where this node's children sit in the shared list: with 5 entries present and 3
    // children, the slice is 5 to 7. All are appended before the recursion, or the grandchildren's
    // entries would split the slice.
    node.firstChild = static_cast<uint32_t>(shownChildren_.size());
    node.childCount = static_cast<uint32_t>(children.size());
    shownChildren_.insert(shownChildren_.end(), children.begin(), children.end());
    // Children get an index rather than a pointer, because their own push_back calls can move the
    // nodes in memory.
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
    for (Transform* child : children) {
        GatherFrom(child->gameObject(), canvas, index);
    }
}

// One forward pass suffices, since a parent's index is lower than its children's. Objects that
// draw nothing still get a rect, because their children are placed inside it.
void UiSystem::LayOut() {
    elements_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        const float scale = node.canvas->scaleFactor();
        UiRect rect;
        if (node.parent < 0) {
            rect = node.canvas->screenRect();
        } else if (node.layout) {
            rect = node.layout->LayoutIn(nodeRects_[static_cast<size_t>(node.parent)], scale);
        } else {
            // Without a RectTransform the object takes its parent's whole rect.
            rect = nodeRects_[static_cast<size_t>(node.parent)];
        }
        nodeRects_[i] = rect;
        if (node.image || node.text || node.selectable) {
            UiElement element;
            element.object = node.object;
            element.canvas = node.canvas;
            element.rect = rect;
            element.scale = scale;
            element.image = node.image;
            element.text = node.text;
            element.selectable = node.selectable;
            element.drawOrder = static_cast<int>(elements_.size());
            elements_.push_back(element);
        }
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

// Searches from the last element back, so the topmost catching element wins. The result points
// into elements_ and is good only until the list next changes.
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
    // Climbs from the element hit to the nearest object with an enabled widget, so a press on a
    // button's label finds the button. Disabled widgets are passed over and the climb goes on.
    for (Transform* t = &hit->object->transform(); t; t = t->parent()) {
        GameObject& object = t->gameObject();
        bool hasWidget = false;
        // Asked each frame for every finger held: the components are looked through in place.
        for (const auto& component : object.components()) {
            const Selectable* widget = dynamic_cast<const Selectable*>(component.get());
            if (!widget) {
                continue;
            }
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
    pointers_.assign(Input::pointers().begin(), Input::pointers().end());
    // Forgets presses whose pointer is gone, so a later pointer with the same id does not inherit
    // them.
    std::erase_if(presses_, [&](const auto& press) {
        return std::none_of(pointers_.begin(), pointers_.end(),
                            [&](const Pointer& p) { return p.id == press.first; });
    });
    for (const Pointer& pointer : pointers_) {
        if (pointer.down) {
            GameObject* target = PressTargetAt(pointer.position);
            // Held as a Ref because ending the edit may run listeners that destroy the target. A
            // null target also ends the edit, so pressing empty space leaves the field.
            const Ref<GameObject> targetRef(target);
            EndEditUnless(target);
            if (targetRef) {
                presses_[pointer.id] = targetRef;
            } else {
                presses_.erase(pointer.id);
            }
        }
        // Not an alternative to the branch above: a pointer that goes down and up within one frame
        // still makes a tap.
        if (pointer.released) {
            auto it = presses_.find(pointer.id);
            if (it == presses_.end()) {
                continue;
            }
            GameObject* pressed = it->second.Get();
            presses_.erase(it);
            // A tap needs the release to find the same object as the press. Going down on one
            // button and up on another does nothing.
            if (pressed && pressed->activeInHierarchy() &&
                PressTargetAt(pointer.position) == pressed) {
                Tap(*pressed);
                // The tap may have changed the world, and the next pointer in this loop must be
                // tested against the new layout.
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
    // The focus is read again before each key, since handling the previous one may have ended the
    // edit or removed the field.
    if (Input::GetKeyDown(Key::Backspace) && (field = focused_.Get())) {
        field->Backspace();
    }
    if (Input::GetKeyDown(Key::Return) && (field = focused_.Get())) {
        field->DeactivateInputField();
    }
}

void UiSystem::UpdateStates() {
    // Clears just the widgets marked last time, then rebuilds the marks from the pointers held
    // now.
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
        // The press is remembered while the finger wanders: sliding off the button clears its
        // pressed state, and sliding back restores it. Another widget under that finger is hovered
        // but not pressed.
        const bool pressing = press != presses_.end() && press->second.Get() == over;
        for (const auto& component : over->components()) {
            Selectable* widget = dynamic_cast<Selectable*>(component.get());
            if (!widget) {
                continue;
            }
            widget->hovered_ = true;
            // Keeps a mark set by an earlier finger, so a second one merely hovering does not
            // clear it.
            widget->pressed_ = widget->pressed_ || pressing;
            marked_.emplace_back(widget);
        }
    }
}

void UiSystem::EndEditUnless(const GameObject* target) {
    InputField* field = focused_.Get();
    // The target is compared by address alone, so null is allowed and matches no field.
    if (field && field->isFocused() && &field->gameObject() != target) {
        field->DeactivateInputField();
        Refresh();
    }
}

// Presses the object directly, without a hit test, so a widget covered by others still responds.
// Input fields are not collected here and give NoWidget.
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
    // Interactable widgets are chosen before this call, whose listeners may destroy some of them;
    // the Refs let the loop skip those.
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
    // Pressing can run another field's end-of-edit listeners, so the field is checked again before
    // typing and before the edit is ended.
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

InputField* UiSystem::focused() const {
    return focused_.Get();
}

void UiSystem::Focus(InputField& field) {
    const Ref<InputField> wanted(&field);
    InputField* current = focused_.Get();
    // Focusing the field already being edited leaves its selection alone, which is why Type sets
    // allSelected_ itself.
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
    // Clears the focus only if this field still holds it, so a field that lost it earlier cannot
    // take it from its successor.
    if (focused_.Get() == &field) {
        focused_ = nullptr;
    }
}

void UiSystem::AddCanvas(Canvas& canvas) {
    // Adding a canvas twice keeps one entry, since a second would draw its tree twice.
    if (std::none_of(canvases_.begin(), canvases_.end(),
                     [&](const Ref<Canvas>& c) { return c.Get() == &canvas; })) {
        canvases_.emplace_back(&canvas);
    }
    gatherNeeded_ = true;
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
    // Until the next Gather, canvasTurns_ may still name this canvas; the flag keeps it from being
    // read.
    gatherNeeded_ = true;
}

}  // namespace lockhaul
