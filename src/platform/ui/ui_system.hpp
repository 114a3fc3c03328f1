#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "platform/engine/engine_subsystem.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/ui_element.hpp"

namespace lockhaul {

class Canvas;
class Component;
class Image;
class InputField;
class RectTransform;
class Selectable;
class Text;
class Transform;

/// The user interface's input and layout: it lays out every canvas, keeps the draw list, and
/// turns the frame's pointers and typed text into widget events.
///
/// Each frame (FrameBegin, before any Update):
///   1. the draw list is rebuilt from the canvases;
///   2. each pointer that went down this frame is hit-tested: the topmost element under it that
///      catches presses (an image or a label with `raycastTarget`, or an interactable widget)
///      wins, and the press goes to the nearest Button/Toggle/InputField on that object or its
///      parents. An element that catches it without such a widget, or a widget that is not
///      interactable, swallows the press. A press outside the field being edited ends its edit;
///   3. each pointer released this frame over the widget it went down on taps it (Press);
///   4. typed text, Backspace and Return go to the focused input field.
/// Present rebuilds the draw list again, after the frame's changes, for the renderer.
///
/// Which objects the canvases show, and their widget components, is gathered only when that can
/// have changed: an object under a canvas activated, deactivated or destroyed, a component there
/// added, enabled, disabled or removed, a canvas added, removed or re-sorted, or the children of
/// a shown object changed. Each rebuild of the draw list then only lays out the gathered objects,
/// so a steady frame neither walks components nor allocates.
class UiSystem : public EngineSubsystem {
public:
    /// What a driver press or typing did.
    enum class Result { Done, NotActive, NotInteractable, NoWidget };

    /// The current engine's UI system (made on first use).
    static UiSystem& Current();

    void FrameBegin() override;
    void Present() override;
    void OnObjectDestroyed(GameObject& object) override;
    void OnActivationChanged(GameObject& object, bool active) override;
    void OnComponentChanged(Component& component) override;

    /// Rebuilds the draw list from the canvases now (after changing the world between frames).
    void Refresh();
    /// The elements in draw order, as of the last Refresh. Destroys queued during a frame happen
    /// after Present, so a renderer that draws after the frame calls Refresh first.
    const std::vector<UiElement>& elements() const { return elements_; }
    /// The topmost element under `point` (screen pixels) that catches presses, or null.
    const UiElement* Raycast(Vec2 point) const;
    /// The object whose widgets a press at `point` goes to, or null (nothing there, or an element
    /// that only swallows it).
    GameObject* PressTargetAt(Vec2 point) const;
    /// Whether a press at `point` lands on the user interface (and not on the world behind).
    bool IsOverUi(Vec2 point) const { return Raycast(point) != nullptr; }

    /// Taps the buttons and toggles on `object` as a player's tap would (any edit in progress
    /// elsewhere ends first). NotActive when the object is hidden, NoWidget without a Button or
    /// Toggle, NotInteractable when none of them is; the tap's events run during this call.
    Result Press(GameObject& object);
    /// Types `text` into the input field on `object` as a player would: focuses it (selecting its
    /// text), types each character (an empty `text` clears the field), then ends the edit.
    /// NotActive, NoWidget (no InputField) or NotInteractable as Press.
    Result Type(GameObject& object, std::string_view text);

    /// The input field being edited, or null.
    InputField* focused() const;
    /// Makes `field` the one being edited, ending the edit of any other (InputField::Press).
    void Focus(InputField& field);
    /// Forgets `field` as the focused one (InputField ends its edit itself).
    void Unfocus(InputField& field);

    /// Canvases register themselves while enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    // One object a canvas shows, in draw order; parents come before their children.
    struct Node {
        GameObject* object = nullptr;
        Canvas* canvas = nullptr;
        const RectTransform* layout = nullptr;  // null: the parent's rect
        int parent = -1;                        // index in nodes_, -1 for the canvas's own object
        Image* image = nullptr;
        Text* text = nullptr;
        Selectable* selectable = nullptr;
        // The object's children as gathered (shown or not), in shownChildren_.
        uint32_t firstChild = 0;
        uint32_t childCount = 0;
    };
    struct CanvasTurn {
        Canvas* canvas;
        int sortOrder;
    };

    static bool DrawnBefore(const CanvasTurn& a, const CanvasTurn& b);
    bool GatheredStillHolds() const;
    void Gather();
    void GatherFrom(GameObject& object, Canvas& canvas, int parent);
    void LayOut();
    bool ShownByACanvas(const GameObject& object) const;
    void HandlePointers();
    void HandleTyping();
    void UpdateStates();
    void EndEditUnless(const GameObject* target);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<UiElement> elements_;
    // What the canvases show, kept between rebuilds of the draw list until it may have changed.
    std::vector<CanvasTurn> canvasTurns_;  // active canvases in draw order
    std::vector<Node> nodes_;
    std::vector<const Transform*> shownChildren_;
    std::vector<UiRect> nodeRects_;
    bool gatherNeeded_ = true;
    std::vector<Pointer> pointers_;           // this frame's pointers, as taps may change the input
    std::map<int, Ref<GameObject>> presses_;  // pointer id -> object its press went to
    std::vector<Ref<Selectable>> marked_;     // widgets whose pressed/hovered flags are set
    Ref<InputField> focused_;
};

}  // namespace lockhaul
