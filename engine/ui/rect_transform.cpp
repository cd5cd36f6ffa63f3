/*
 * Works out widget rectangles on demand from anchors, pivot and size delta against the parent's
 * rectangle, while placement is kept only in the Transform's local position. Layout setters go
 * through ChangeLayout, which has to read the anchored positions before a change and write them
 * back after it. FitToScreen gives a screen-space root canvas the bounds of the screen, so
 * positions below it are in pixels, and the pointer tests run the same transforms backwards. The
 * group functions walk from an object up through its ancestors and combine what they meet.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <utility>

#include "engine/core/event.h"

namespace eng::ui {

namespace {
Static<int> g_screenW(1920);
Static<int> g_screenH(1080);
}  // namespace

int Screen::width() { return *g_screenW; }
int Screen::height() { return *g_screenH; }
void Screen::SetResolution(int w, int h) {
  *g_screenW = std::max(1, w);
  *g_screenH = std::max(1, h);
  for (Canvas* c : FindObjectsOfType<Canvas>(true)) c->FitToScreen();
}

RectTransform* RectOf(const GameObject& go) { return go.GetComponent<RectTransform>(); }

// --- RectTransform ---

void RectTransform::Awake() {}

// Nothing is cached: rect() asks for the parent's rectangle here, which calls the parent's rect()
// in turn, so a query climbs until a parent is missing or has no RectTransform.
Rect RectTransform::ParentRect() const {
  Transform* p = transform().parent();
  if (!p) return {};
  if (auto* prt = RectOf(p->gameObject())) return prt->rect();
  return {};
}

Vec2 RectTransform::AnchorReference() const {
  Rect pr = ParentRect();
  // Example on x: a parent of width 200 with pivot 0.5 starts at -100; anchors 0 and 1 with pivot
  // 0.25 give a.x = 0.25, so the reference is -100 + 50 = -50.
  Vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Rect RectTransform::rect() const {
  Rect pr = ParentRect();
  // With a parent width of 200, anchors 0.25 and 0.75 and a size delta of 20, w is 100 + 20 = 120,
  // and pivot 0.5 then puts the left edge at -60.
  float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Vec2 RectTransform::anchoredPosition() const {
  Vec3 lp = transform().localPosition();
  return Vec2(lp.x, lp.y) - AnchorReference();
}

void RectTransform::Place(const Vec2& anchored) {
  Vec2 p = AnchorReference() + anchored;
  Vec3 lp = transform().localPosition();
  if (lp.x != p.x || lp.y != p.y) transform().SetLocalPosition({p.x, p.y, lp.z});
}

template <class F>
void RectTransform::ChangeLayout(F&& change) {
  // Descendants keep their anchored positions while this rectangle changes.
  std::vector<std::pair<RectTransform*, Vec2>> saved;
  for (RectTransform* r : gameObject().GetComponentsInChildren<RectTransform>(true))
    saved.emplace_back(r, r->anchoredPosition());
  change();
  // The order of this loop is free, because Place works from rectangles and no rectangle depends
  // on a position.
  for (auto& [r, pos] : saved) r->Place(pos);
}

void RectTransform::SetAnchorMin(const Vec2& v) {
  ChangeLayout([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(const Vec2& v) {
  ChangeLayout([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(const Vec2& mn, const Vec2& mx) {
  ChangeLayout([&] {
    anchorMin_ = mn;
    anchorMax_ = mx;
  });
}
void RectTransform::SetPivot(const Vec2& v) {
  ChangeLayout([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(const Vec2& v) {
  ChangeLayout([&] { sizeDelta_ = v; });
}
void RectTransform::SetAnchoredPosition(const Vec2& v) { Place(v); }

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Rect pr = ParentRect();
  Vec2 sd = sizeDelta_;
  if (axis == 0) {
    // Solves the width formula of rect() for the size delta: a wanted size of 150 under a parent
    // of 200 with anchors 0 and 1 gives -50.
    sd.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
  } else {
    sd.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
  }
  SetSizeDelta(sd);
}

Vec2 RectTransform::screenPosition() const {
  Vec3 p = transform().position();
  return {p.x, p.y};
}

float RectTransform::screenRotation() const { return transform().eulerAngles().z; }

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  Rect r = rect();
  out[0] = transform().TransformPoint({r.x, r.y, 0});
  out[1] = transform().TransformPoint({r.x, r.y + r.height, 0});
  out[2] = transform().TransformPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = transform().TransformPoint({r.x + r.width, r.y, 0});
}

Vec2 RectTransform::screenCenter() const {
  Rect r = rect();
  Vec3 c = transform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  return {c.x, c.y};
}

bool RectTransform::ScreenPointToWorldPointInRectangle(const Vec2& sp, Vec3& world) const {
  Vec3 s = transform().lossyScale();
  // A zero scale flattens the widget, so InverseTransformPoint could not recover a local point
  // from the hit.
  if (s.x == 0 || s.y == 0) return false;
  // The screen ray runs along +z; meet the widget's plane.
  Vec3 p = transform().position();
  Vec3 n = transform().rotation() * vec3::forward;
  float denom = n.z;
  if (std::fabs(denom) < 1e-6f) return false;
  Vec3 origin(sp.x, sp.y, p.z);
  // Solves for the z offset that puts the point on the plane through p with normal n. With p at
  // the origin, n = (0.7, 0, 0.7) and sp = (10, 0), t is -7 / 0.7 = -10.
  float t = glm::dot(p - origin, n) / denom;
  world = origin + Vec3(0, 0, t);
  return true;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const Vec2& sp, Vec2& local) const {
  Vec3 w;
  if (!ScreenPointToWorldPointInRectangle(sp, w)) return false;
  Vec3 l = transform().InverseTransformPoint(w);
  local = {l.x, l.y};
  // local has already been written when this answers false, so callers must go by the result.
  return std::isfinite(l.x) && std::isfinite(l.y);
}

bool RectTransform::RectangleContainsScreenPoint(const Vec2& sp) const {
  Vec2 l;
  if (!ScreenPointToLocalPointInRectangle(sp, l)) return false;
  Rect r = rect();
  // All four edges count as inside, so a point on the shared edge of two touching widgets hits
  // both.
  return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

// --- Canvas ---

bool Canvas::isRootCanvas() const {
  Transform* p = transform().parent();
  return !p || p->gameObject().GetComponentInParent<Canvas>(true) == nullptr;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

void Canvas::FitToScreen() {
  if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
  RectTransform* rt = RectOf(gameObject());
  if (!rt) return;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  std::vector<std::pair<RectTransform*, Vec2>> saved;
  // The root itself is left out because its own position is set to the screen centre below.
  for (RectTransform* r : gameObject().GetComponentsInChildren<RectTransform>(true))
    if (r != rt) saved.emplace_back(r, r->anchoredPosition());
  // Coinciding anchors have no span, so the size delta set below is the full size whatever the
  // parent.
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({w, h});
  // With the pivot in the middle, this centre makes the rectangle run from (0, 0) to (w, h) in
  // world space.
  transform().SetPosition({w * 0.5f, h * 0.5f, 0});
  transform().SetRotation(QuatIdentity());
  for (auto& [r, pos] : saved) r->SetAnchoredPosition(pos);
}

void Canvas::Awake() { FitToScreen(); }
void Canvas::OnEnable() { FitToScreen(); }

// --- CanvasGroup rules ---

namespace {
template <class F>
void ForGroups(const GameObject& go, F&& visit) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    bool stop = false;
    for (CanvasGroup* cg : g.GetComponents<CanvasGroup>()) {
      // Skipped before its ignoreParentGroups is read, so a disabled group cannot end the walk
      // either.
      if (!cg->enabled()) continue;
      visit(*cg);
      // Only marks the end: other groups on this same object are still visited before the walk
      // stops.
      if (cg->ignoreParentGroups) stop = true;
    }
    if (stop) return;
  }
}
}  // namespace

float EffectiveAlpha(const GameObject& go) {
  float a = 1;
  ForGroups(go, [&](CanvasGroup& g) { a *= g.alpha(); });
  return a;
}
bool GroupsAllowInteraction(const GameObject& go) {
  bool ok = true;
  ForGroups(go, [&](CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}
bool GroupsBlockRaycasts(const GameObject& go) {
  bool ok = true;
  ForGroups(go, [&](CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
  return ok;
}

// --- builders ---

GameObject& CreateCanvas(std::string name, RenderMode mode, int sortingOrder) {
  GameObject& go = GameObject::Create(std::move(name));
  // Must come before the Canvas, whose Awake calls FitToScreen, which does nothing on an object
  // without a RectTransform.
  go.AddComponent<RectTransform>();
  go.AddComponentWith<Canvas>([&](Canvas& c) {
    c.renderMode = mode;
    c.sortingOrder = sortingOrder;
  });
  return go;
}

GameObject& CreateRect(std::string name, Transform& parent, Vec2 anchoredPosition, Vec2 size) {
  GameObject& go = GameObject::Create(std::move(name));
  // Parenting comes first because SetAnchoredPosition turns the position into a local one using
  // the parent's rectangle at that moment.
  go.transform().SetParent(&parent, false);
  auto& rt = go.AddComponent<RectTransform>();
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(anchoredPosition);
  return go;
}

}  // namespace eng::ui
