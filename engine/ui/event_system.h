#pragma once
// The pointer's way into the widget tree.
//
// Each frame, before the components' frame update (EventSystem runs first in that phase),
// the scene's EventSystem reads the pointer from the input module (touches when any finger is
// down, else the mouse's left button), finds the top-most raycast target under it and routes
// the events to the components on that widget, bubbling up to the first ancestor that
// handles each event:
//  - press: pointer down (or, without a down handler, the click handler's object takes the
//    press); the drag handler under the pointer gets the potential-drag call;
//  - move: enter/exit as the pointer crosses widgets; once the pointer has moved
//    pixelDragThreshold from the press (or at once when a potential-drag handler cleared
//    useDragThreshold) begin drag, then a drag with the frame's delta every frame it moves;
//    a drag taken by another object than the press cancels the click;
//  - release: pointer up to the pressed object, click when the release is over the same
//    click handler, end drag. The movement of the release frame itself is not a drag step.
// Raycast targets: graphics with raycastTarget, drawn (active, enabled, every canvas above
// enabled), not under a canvas group that lets raycasts through, under a screen-space
// canvas, whose rectangle holds the point. Top-most: overlay canvases above camera ones,
// then the higher sorting order, then the later canvas, then the later widget in hierarchy
// order (children above parents, later siblings above earlier ones).
#include <map>
#include <string_view>
#include <vector>

#include "engine/ui/pointer.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

class EventSystem final : public Component {
  ENG_COMPONENT(EventSystem)

  int pixelDragThreshold = 10;
  // Reads device pointers each frame; scripts that drive the widgets only through Click,
  // Press and Drag may switch it off.
  bool readDevicePointers = true;

  // The scene's event system (the first active one), or nullptr.
  static EventSystem* current();
  // The scene's event system, made (as an object "EventSystem") when there is none.
  static EventSystem& FindOrCreate();

  // Every raycast target under a screen point, top-most first.
  std::vector<GameObject*> RaycastAll(const Vec2& screenPoint) const;
  GameObject* Raycast(const Vec2& screenPoint) const;
  bool IsPointerOverGameObject() const;  // any pointer is over a raycast target

  // Scripted pointers aimed at one widget (tests and autoplay). The press lands on the
  // widget itself (not on what lies above it); it is refused for a widget that is inactive,
  // not drawn or under a canvas group that lets raycasts through.
  bool PressObject(GameObject& go);
  bool ReleaseObject(GameObject& go);
  // The widget a scripted pointer holds by that name (or path's last name), also when it has
  // been hidden since the press; null when none is held.
  GameObject* HeldObjectNamed(std::string_view nameOrPath) const;
  // Press now at the widget's centre, move by delta / frames in each of the next frames,
  // release in the frame after the last move.
  bool DragObject(GameObject& go, const Vec2& delta, int frames);
  bool dragInProgress() const { return !scriptedDrags_->empty(); }

  int ExecutionOrder() const override { return -30000; }
  void Update() override;
  void OnDisable() override;

 private:
  struct Pointer {
    PointerEventData data;
    bool held = false;
  };
  struct ScriptedDrag {
    int pointerId;
    Vec2 step;
    int remaining;
  };
  void Press(Pointer& p, const Vec2& pos, GameObject* hit);
  void Move(Pointer& p, const Vec2& pos, GameObject* hit);
  void Release(Pointer& p, GameObject* hit);
  void Hover(Pointer& p, GameObject* hit);
  void ProcessDevicePointer(int id, const Vec2& pos, bool pressed, bool released, bool forgetOnRelease);
  Transient<std::map<int, Pointer>> pointers_;
  Transient<std::vector<ScriptedDrag>> scriptedDrags_;
  Transient<int> nextScriptedId_;
};

// Clicks the active button found by name or path (see FindWidget) as a player would: press and
// release on it, so its down/up/click handlers run. Answers whether it clicked: false when no
// active button has that name or it cannot be used (not interactable, locked by a canvas
// group, unreachable by the pointer).
bool Click(std::string_view nameOrPath);
bool Click(GameObject& go);
// Whether Click would click that button now, without clicking it (a script waiting for a prompt).
bool Clickable(std::string_view nameOrPath);
bool Clickable(GameObject& go);
// Holds and lets go of a widget (hold buttons, scan pads).
bool Press(std::string_view nameOrPath);
bool Release(std::string_view nameOrPath);
// Drags a widget by delta over frames frames (see EventSystem::DragObject).
bool Drag(std::string_view nameOrPath, const Vec2& delta, int frames);

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick,
                              InitializePotentialDrag, BeginDrag, Drag, EndDrag };

// Per-event callbacks on one widget (scene data or code).
class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IInitializePotentialDragHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
  ENG_COMPONENT(EventTrigger)

  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UiEvent<PointerEventData&> callback;
  };
  std::vector<Entry> triggers;

  // Adds a code listener for one event type (making the entry when needed).
  void AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn);

  void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override { Run(EventTriggerType::InitializePotentialDrag, e); }
  void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }

 private:
  void Run(EventTriggerType t, PointerEventData& e);
};

}  // namespace eng::ui
