/*
 * Turns pointer positions into handler calls on widgets. Update feeds touches or the mouse through
 * ProcessDevicePointer, which raycasts and then calls Press or Move, and Release when the button
 * or finger lifts. Scripted pointers join the same path at Press, aimed at a given object instead
 * of a raycast hit. Both kinds live in pointers_, keyed by id, and an entry carries its hover,
 * press and drag state from one frame to the next, so Move drags only after a Press has marked the
 * pointer held.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <tuple>

#include "engine/core/time.h"
#include "engine/input/legacy.h"

namespace eng::ui {

namespace {

// Scripted pointers take ids from here downwards (-100, -101, ...), clear of the mouse's -1, so
// the test id <= kScriptedBase tells them apart in the shared map.
constexpr int kScriptedBase = -100;

// Lists the object first and its root last. Null gives an empty list, which lets Hover treat "over
// nothing" like any other target.
std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> out;
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) out.push_back(&t->gameObject());
  return out;
}

// Walks up to the root because one disabled canvas on any ancestor hides the widget. Whether
// something else covers it is not considered.
bool Reachable(GameObject& go) {
  if (!go.activeInHierarchy() || go.destroyRequested()) return false;
  for (Transform* t = &go.transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject().GetComponents<Canvas>())
      if (!c->enabled()) return false;
  return GroupsBlockRaycasts(go);
}

}  // namespace

// --- look-up ---

EventSystem* EventSystem::current() { return FindObjectOfType<EventSystem>(); }

EventSystem& EventSystem::FindOrCreate() {
  if (EventSystem* es = current()) return *es;
  GameObject& go = GameObject::Create("EventSystem");
  return go.AddComponent<EventSystem>();
}

// --- raycasting ---

std::vector<GameObject*> EventSystem::RaycastAll(const Vec2& point) const {
  using Key = std::tuple<int, int, int, int>;  // group, sorting order, canvas index, draw index
  // The key compares left to right, so an overlay canvas with order 0 (1, 0, ...) ranks above a
  // camera canvas with order 50 (0, 50, ...).
  std::vector<std::pair<Key, GameObject*>> hits;
  auto canvases = FindObjectsOfType<Canvas>();
  int canvasIndex = 0;
  for (Canvas* root : canvases) {
    ++canvasIndex;
    if (!root->isRootCanvas() || !root->enabled() || root->renderMode == RenderMode::WorldSpace) continue;
    int group = root->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0;
    int drawIndex = 0;
    // blocked and order are passed by value, so what a canvas or group changes reaches its own
    // subtree but not its siblings. An early return drops the whole subtree.
    auto visit = [&](auto&& self, Transform& t, bool blocked, int order) -> void {
      GameObject& go = t.gameObject();
      if (!go.activeSelf() || go.destroyRequested()) return;
      for (Canvas* c : go.GetComponents<Canvas>()) {
        if (!c->enabled()) return;
        if (c != root && c->overrideSorting) order = c->sortingOrder;
      }
      for (CanvasGroup* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // A group that ignores its parents decides alone; otherwise a block from above stays in
        // force, whatever this group allows.
        blocked = g->ignoreParentGroups ? !g->blocksRaycasts : (blocked || !g->blocksRaycasts);
      }
      for (Graphic* gr : go.GetComponents<Graphic>()) {
        // Counted before the filters and before the children are visited, so a child's index is
        // higher than its parent's and a later sibling's higher still.
        ++drawIndex;
        if (blocked || !gr->enabled() || !gr->raycastTarget) continue;
        RectTransform* rt = gr->rectTransform();
        if (rt && rt->RectangleContainsScreenPoint(point))
          hits.push_back({Key{group, order, canvasIndex, drawIndex}, &go});
      }
      for (Transform* ch : t.children()) self(self, *ch, blocked, order);
    };
    visit(visit, root->transform(), false, root->sortingOrder);
  }
  // Descending, so the top-most hit comes first. An object with two graphics under the point is
  // listed twice.
  std::stable_sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<GameObject*> out;
  for (auto& h : hits) out.push_back(h.second);
  return out;
}

GameObject* EventSystem::Raycast(const Vec2& point) const {
  auto all = RaycastAll(point);
  return all.empty() ? nullptr : all.front();
}

bool EventSystem::IsPointerOverGameObject() const {
  for (auto& [id, p] : *pointers_)
    if (p.data.pointerEnter) return true;
  return false;
}

// --- pointer processing ---

void EventSystem::Hover(Pointer& p, GameObject* hit) {
  GameObject* old = p.data.pointerEnter.get();
  if (old == hit) return;
  // Ancestors shared by both chains hear nothing: going from Panel/A to Panel/B exits A and enters
  // B, while Panel stays entered.
  auto oldChain = Chain(old), newChain = Chain(hit);
  for (GameObject* g : oldChain)
    if (std::find(newChain.begin(), newChain.end(), g) == newChain.end())
      Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
  // Switched between the two passes, so exit handlers still see the old target in the event data
  // and enter handlers the new one.
  p.data.pointerEnter = hit;
  // Runs in reverse so that enters go from the outermost object inwards, the opposite of the
  // exits.
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end())
      Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
}

void EventSystem::Press(Pointer& p, const Vec2& pos, GameObject* hit) {
  PointerEventData& d = p.data;
  d.delta = pos - d.position;
  d.position = pos;
  d.pointerCurrentRaycast = hit;
  Hover(p, hit);
  d.eligibleForClick = true;
  // The delta set above serves the hover handlers; a press itself starts with no movement.
  d.delta = Vec2(0);
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = pos;
  p.held = true;
  GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  double now = Time::unscaledTime();
  if (pressed && pressed == d.pointerPress.get() && now - d.clickTime < 0.3) {
    ++d.clickCount;
  } else {
    d.clickCount = 1;
  }
  d.clickTime = now;
  d.pointerPress = pressed;
  // Keeps the object that was hit, not the ancestor that took the press. ReleaseObject and
  // HeldObjectNamed find a held pointer by it.
  d.rawPointerPress = hit;
  // Looked up separately from the press, so a button inside a scrolling list can take the press
  // while the list gets the drag.
  GameObject* drag = GetEventHandler<IDragHandler>(hit);
  d.pointerDrag = drag;
  if (drag)
    Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) {
      h.OnInitializePotentialDrag(d);
    });
}

void EventSystem::Move(Pointer& p, const Vec2& pos, GameObject* hit) {
  PointerEventData& d = p.data;
  d.delta = pos - d.position;
  d.position = pos;
  d.pointerCurrentRaycast = hit;
  Hover(p, hit);
  GameObject* drag = d.pointerDrag.get();
  // Hover above runs for every move; the rest needs a held pointer with a drag handler.
  if (!p.held || !drag) return;
  if (!d.dragging) {
    Vec2 moved = pos - d.pressPosition;
    float threshold = static_cast<float>(pixelDragThreshold);
    // Compares squares to avoid a root. With a threshold of 10, a move of (6, 7) gives 85 and
    // waits, while (6, 8) gives 100 and starts the drag.
    if (d.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
  }
  if (d.pointerPress.get() != drag && d.pointerPress) {
    // The drag went to another widget: the press ends without a click.
    Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // Clearing the press here keeps Release from sending a second pointer up or a click to the old
    // widget.
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  // The frame that begins the drag also gets here, so its movement is delivered; a pointer held
  // still sends no drag.
  if (d.delta != Vec2(0)) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, GameObject* hit) {
  PointerEventData& d = p.data;
  d.pointerCurrentRaycast = hit;
  GameObject* pressed = d.pointerPress.get();
  Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // Climbs from the release point, so letting go over a button's label still finds the button.
  GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
  // A drag on the pressed object itself leaves eligibleForClick set, so it can still end in a
  // click, sent before end drag.
  if (pressed && pressed == clickHandler && d.eligibleForClick)
    Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.dragging && d.pointerDrag)
    Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  p.held = false;
}

void EventSystem::ProcessDevicePointer(int id, const Vec2& pos, bool pressed, bool released, bool forget) {
  auto& ptrs = *pointers_;
  // Must be read before the lookup below, which inserts a missing entry.
  bool known = ptrs.count(id) > 0;
  Pointer& p = ptrs[id];
  if (!known) {
    p.data.pointerId = id;
    // A new pointer starts where it is first seen, so its first delta is zero instead of a jump
    // from the origin.
    p.data.position = pos;
  }
  GameObject* hit = Raycast(pos);
  if (pressed) {
    Press(p, pos, hit);
  } else {
    Move(p, pos, hit);
  }
  // A lift whose press was not recorded, as after OnDisable emptied the map, sends no release
  // events.
  if (released && p.held) Release(p, hit);
  // A lifted finger leaves its widgets and its entry goes. The mouse passes forget as false and
  // keeps hovering after a release.
  if (released && forget) {
    Hover(p, nullptr);
    ptrs.erase(id);
  }
}

void EventSystem::Update() {
  if (readDevicePointers) {
    using namespace eng::input;
    auto touches = Input::touches();
    if (!touches.empty()) {
      for (const Touch& t : touches) {
        bool began = t.phase == TouchPhase::Began;
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessDevicePointer(t.fingerId, t.position, began, ended, true);
      }
    } else if (Input::mousePresent()) {
      Vec3 mp = Input::mousePosition();
      bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
      auto& ptrs = *pointers_;
      // An unseen mouse counts as moved. The count test comes first so that ptrs[-1] does not
      // create the entry.
      bool moved = !ptrs.count(-1) || ptrs[-1].data.position != Vec2(mp);
      if (down || up || moved || (ptrs.count(-1) && ptrs[-1].held)) {
        ProcessDevicePointer(-1, Vec2(mp), down, up, false);
        // A press and release within one frame still clicks.
        if (down && !up && !Input::GetMouseButton(0)) ProcessDevicePointer(-1, Vec2(mp), false, true, false);
      }
    }
  }
  // Scripted drags: one step per frame, then the release.
  auto drags = *scriptedDrags_;
  // The loop works on a copy and puts back the unfinished drags, so a drag started by a handler
  // during the loop joins the list for the next frame.
  scriptedDrags_->clear();
  for (auto& sd : drags) {
    auto it = pointers_->find(sd.pointerId);
    // Drops a drag whose pointer was released by other means in the meantime.
    if (it == pointers_->end() || !it->second.held) continue;
    Pointer& p = it->second;
    // A drag of (90, 0) over 3 frames moves by 30 in three updates and releases in the fourth,
    // when remaining has reached 0.
    if (sd.remaining > 0) {
      Vec2 pos = p.data.position + sd.step;
      Move(p, pos, Raycast(pos));
      --sd.remaining;
      scriptedDrags_->push_back(sd);
    } else {
      Release(p, Raycast(p.data.position));
      Hover(p, nullptr);
      pointers_->erase(it);
    }
  }
}

void EventSystem::OnDisable() {
  // Pointers held by a switched-off event system are let go without events.
  pointers_->clear();
  scriptedDrags_->clear();
}

bool EventSystem::PressObject(GameObject& go) {
  if (!Reachable(go)) return false;
  // Refuses a second scripted hold on one object, which keeps ReleaseObject's match unique. Device
  // pointers do not count.
  for (auto& [id, p] : *pointers_)
    if (id <= kScriptedBase && p.held && p.data.rawPointerPress.get() == &go) return false;  // already held
  int id = kScriptedBase - (*nextScriptedId_)++;
  Pointer& p = (*pointers_)[id];
  p.data.pointerId = id;
  RectTransform* rt = RectOf(go);
  Vec2 pos = rt ? rt->screenCenter() : Vec2(go.transform().position());
  // Set before Press so that the hover handlers see a zero delta.
  p.data.position = pos;
  Press(p, pos, &go);
  return true;
}

bool EventSystem::ReleaseObject(GameObject& go) {
  for (auto it = pointers_->begin(); it != pointers_->end(); ++it) {
    if (it->first > kScriptedBase || !it->second.held || it->second.data.rawPointerPress.get() != &go) continue;
    Pointer& p = it->second;
    // An object hidden since the press is released over nothing instead of over itself.
    Release(p, go.activeInHierarchy() ? &go : nullptr);
    // Sends the exits while the entry still exists; the return after the erase avoids using the
    // dead iterator.
    Hover(p, nullptr);
    pointers_->erase(it);
    return true;
  }
  return false;
}

GameObject* EventSystem::HeldObjectNamed(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? nameOrPath : nameOrPath.substr(slash + 1);
  // Newer scripted ids are lower and the map runs upwards, so of two held objects with the same
  // name the latest pressed is found.
  for (const auto& [id, p] : *pointers_) {
    GameObject* go = p.data.rawPointerPress.get();
    if (id <= kScriptedBase && p.held && go && go->name() == name) return go;
  }
  return nullptr;
}

bool EventSystem::DragObject(GameObject& go, const Vec2& delta, int frames) {
  // Also keeps the division below from dividing by zero.
  if (frames < 1) frames = 1;
  if (!PressObject(go)) return false;
  // PressObject has already advanced the counter, so one is taken off: a press that used -100 left
  // it at 1, and -100 - (1 - 1) is -100 again.
  int id = kScriptedBase - (*nextScriptedId_ - 1);
  scriptedDrags_->push_back({id, delta / static_cast<float>(frames), frames});
  return true;
}

// --- scripted helpers ---

bool Clickable(GameObject& go) {
  Button* b = go.GetComponent<Button>();
  return b && b->IsActive() && b->IsInteractable() && Reachable(go);
}

bool Click(GameObject& go) {
  if (!Clickable(go)) return false;
  // Reached only for a clickable button, so a refused click does not create an event system.
  EventSystem& es = EventSystem::FindOrCreate();
  if (!es.PressObject(go)) return false;
  es.ReleaseObject(go);
  return true;
}

namespace {
GameObject* FindButton(std::string_view nameOrPath) {
  // Prefer an object that carries a button when several share the name.
  GameObject* first = nullptr;
  for (Button* b : FindObjectsOfType<Button>()) {
    GameObject& g = b->gameObject();
    std::string_view path = nameOrPath;
    const Transform* t = &g.transform();
    bool ok = true;
    // Matches names from the end of the path upwards: "Menu/Start" needs an object Start whose
    // parent is Menu, with anything above that. Running out of parents is a mismatch.
    while (!path.empty()) {
      size_t slash = path.rfind('/');
      std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
      if (!t || t->gameObject().name() != last) {
        ok = false;
        break;
      }
      t = t->parent();
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    }
    if (ok) {
      // An interactable match wins at once; a locked one is kept only as the fallback.
      if (b->IsInteractable()) return &g;
      if (!first) first = &g;
    }
  }
  return first;
}
}  // namespace

bool Click(std::string_view nameOrPath) {
  GameObject* go = FindButton(nameOrPath);
  return go && Click(*go);
}

bool Clickable(std::string_view nameOrPath) {
  GameObject* go = FindButton(nameOrPath);
  return go && Clickable(*go);
}

bool Press(std::string_view nameOrPath) {
  GameObject* go = FindWidget(nameOrPath);
  return go && EventSystem::FindOrCreate().PressObject(*go);
}

bool Release(std::string_view nameOrPath) {
  // Uses current rather than FindOrCreate: without an event system nothing can be held.
  EventSystem* es = EventSystem::current();
  if (!es) return false;
  if (GameObject* go = FindWidget(nameOrPath); go && es->ReleaseObject(*go)) return true;
  // A finger lifted after its widget went away (a scan that completes under it) still lifts.
  GameObject* held = es->HeldObjectNamed(nameOrPath);
  return held && es->ReleaseObject(*held);
}

bool Drag(std::string_view nameOrPath, const Vec2& delta, int frames) {
  GameObject* go = FindWidget(nameOrPath);
  return go && EventSystem::FindOrCreate().DragObject(*go, delta, frames);
}

// --- EventTrigger ---

void EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
  for (auto& e : triggers)
    if (e.eventID == type) {
      e.callback.AddListener(std::move(fn));
      return;
    }
  triggers.push_back({type, {}});
  triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::Run(EventTriggerType t, PointerEventData& e) {
  // Every entry of the type runs in list order, though AddListener adds only to the first.
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i].eventID == t) triggers[i].callback.Invoke(e);
}

}  // namespace eng::ui
