#pragma once
// Pointer events: the data every handler receives and the handler interfaces a component
// implements to receive them (next to Component, e.g.
//   class HoldButton : public eng::Component, public eng::ui::IPointerDownHandler { ... }).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng::ui {

enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
  int pointerId = -1;        // -1..-3 mouse buttons, >= 0 touches (finger id), scripted below -100
  Vec2 position{0};          // current screen position
  Vec2 delta{0};             // movement since the previous event of this pointer
  Vec2 pressPosition{0};     // where the press began
  PointerButton button = PointerButton::Left;
  Ref<GameObject> pointerEnter;   // object the pointer is over
  Ref<GameObject> pointerPress;   // object that took the press (down or click handler)
  Ref<GameObject> rawPointerPress;// object under the pointer at press time
  Ref<GameObject> pointerDrag;    // object receiving the drag events
  Ref<GameObject> pointerCurrentRaycast;  // top-most raycast target under the pointer
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;   // an IInitializePotentialDragHandler may clear it
  int clickCount = 0;
  double clickTime = 0;           // unscaled time of the last click
  bool used = false;
  void Use() { used = true; }
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Delivery. Execute calls the handler of type H on every active and enabled component of go
// (in component order) and answers whether there was one. ExecuteHierarchy bubbles: it
// delivers to the first object from go up through its parents that handles H and answers
// that object (nullptr when none). GetEventHandler answers that object without delivering.
template <class H, class F>
bool Execute(GameObject* go, F&& call) {
  if (!go || !go->activeInHierarchy()) return false;
  bool any = false;
  auto comps = go->GetComponents<Component>();
  for (Component* c : comps) {
    if (!c->enabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) {
      any = true;
      call(*h);
    }
  }
  return any;
}

template <class H>
bool CanHandle(const GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  for (Component* c : go.GetComponents<Component>())
    if (c->enabled() && dynamic_cast<H*>(c)) return true;
  return false;
}

template <class H>
GameObject* GetEventHandler(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (CanHandle<H>(t->gameObject())) return &t->gameObject();
  return nullptr;
}

template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
  GameObject* h = GetEventHandler<H>(go);
  if (h) Execute<H>(h, call);
  return h;
}

}  // namespace eng::ui
