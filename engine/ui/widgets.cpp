/*
 * Turns pointer input and calls from code into widget state, visuals and events. Slider, Toggle,
 * Dropdown and InputField each funnel changes through a Set method that settles the new value,
 * returns early if it equals the old one, stores it, updates the linked visuals and only then
 * notifies, so listeners read the new state. ScrollRect stores no position: it derives one from
 * where the content lies against the view and moves the content to change it. FindWidget looks
 * objects up by name or by the tail of their path.
 */
#include "engine/ui/widgets.h"

#include <cmath>

#include "engine/core/time.h"

namespace eng::ui {

// --- Graphic ---

bool Graphic::IsDrawn() const {
  if (!isActiveAndEnabled()) return false;
  // Canvases on the object itself and on its ancestors all count, so one disabled canvas anywhere
  // above hides the graphic. Alpha plays no part here.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject().GetComponents<Canvas>())
      if (!c->enabled()) return false;
  return true;
}

Color Graphic::visibleColor() const {
  Color c = color;
  c.a *= EffectiveAlpha(gameObject());
  return c;
}

void Image::SetSprite(Asset* s, std::string name) {
  sprite = s;
  // An explicit name wins; an empty one takes the asset's name, or stays empty when there is no
  // sprite.
  spriteName = name.empty() && s ? s->name() : std::move(name);
}

std::string Text::plainText() const {
  if (!richText) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      // Only well-formed tags are markup; a lone '<' is text.
      if (close != std::string::npos && close > i + 1 && text.find('<', i + 1) > close) {
        // The loop's own increment then steps past the '>'. In "1 < 2 <b>x</b>" the first '<'
        // meets another '<' before any '>', so it is kept and the result is "1 < 2 x".
        i = close;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// --- Selectable ---

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(gameObject()); }

// --- Button ---

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

bool Button::Press() {
  if (!IsActive() || !IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

// --- Slider ---

void Slider::SetMinValue(float v) {
  min_ = v;
  // Applying the current value again pulls it into the new range: lowering the maximum to 5 with a
  // value of 8 stores 5 and raises the event.
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool w) {
  whole_ = w;
  Set(value_, true);
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  // Ordering the limits lets a slider whose minimum exceeds its maximum still clamp.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  float n = Clamp(v, lo, hi);
  if (whole_) n = static_cast<float>(RoundHalfEven(n));
  if (n == value_) {
    // An equal value may still need redrawing because the limits can have moved: 5 in 0..10 sits
    // at 0.5, but in 0..20 at 0.25.
    UpdateVisuals();
    return;
  }
  value_ = n;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // Equal limits leave no range to divide by, so the slider reads as empty.
  if (Approximately(min_, max_)) return 0;
  return InverseLerp(min_, max_, value_);
}
void Slider::SetNormalizedValue(float t) { SetValue(LerpUnclamped(min_, max_, Clamp01(t))); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  auto span = [&](RectTransform& r, float lo, float hi) {
    Vec2 mn = r.anchorMin(), mx = r.anchorMax();
    mn[axis] = lo;
    mx[axis] = hi;
    r.SetAnchors(mn, mx);
  };
  // Anchors are fractions of the parent, so the fill follows a resize by itself. At t = 0.3 it
  // spans 0 to 0.3, or 0.7 to 1 when reversed; the cross axis keeps its anchors.
  if (RectTransform* f = fillRect.get()) span(*f, reverse ? 1 - t : 0, reverse ? 1 : t);
  if (RectTransform* h = handleRect.get()) {
    float at = reverse ? 1 - t : t;
    span(*h, at, at);
  }
}

void Slider::SetFromPointer(const Vec2& screen) {
  RectTransform* r = rectTransform();
  if (!r) return;
  Vec2 local;
  if (!r->ScreenPointToLocalPointInRectangle(screen, local)) return;
  Rect rc = r->rect();
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  float size = axis == 0 ? rc.width : rc.height;
  if (size <= 0) return;
  // rc.x is the left edge relative to the pivot. At width 200 and pivot 0.5, a local x of 50 gives
  // (50 + 100) / 200 = 0.75, or 0.25 from right to left. Points beyond the ends are clamped by
  // SetNormalizedValue.
  float t = ((axis == 0 ? local.x - rc.x : local.y - rc.y)) / size;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
  SetFromPointer(e.position);
}
void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
  // Uses the absolute position rather than the delta, so a pointer that overshoots an end picks
  // the handle up again without an offset.
  SetFromPointer(e.position);
}
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

// --- Toggle and group ---

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : FindObjectsOfType<Toggle>(true))
    if (t->group.get() == this && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool keep = allowSwitchOff;
  // Without lifting the rule, Toggle::Set would refuse to switch off the last toggle. Listeners
  // notified in the loop run while it is lifted.
  allowSwitchOff = true;
  for (Toggle* t : ActiveToggles()) t->Set(false, notify);
  allowSwitchOff = keep;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group.get();
  if (g && !on && isOn_ && !g->allowSwitchOff) {
    // The last toggle of a group that must keep one on stays on.
    bool otherOn = false;
    for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
    // Refused before anything changes, so clicking the only lit toggle leaves its graphic alone
    // and raises no event.
    if (!otherOn) return;
  }
  if (on == isOn_) return;
  isOn_ = on;
  if (Graphic* gr = graphic.get()) gr->SetEnabled(on);
  if (g && on) {
    for (Toggle* t : g->ActiveToggles())
      if (t != this) {
        // Written directly instead of through Set. This toggle is already on by now, so listeners
        // of the others find the new choice in place, and their "off" events precede its "on"
        // event.
        t->isOn_ = false;
        if (Graphic* og = t->graphic.get()) og->SetEnabled(false);
        if (notify) t->onValueChanged.Invoke(false);
      }
  }
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActive() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

// --- Dropdown ---

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
  int n = static_cast<int>(options.size());
  // With three options, 7 becomes 2 and -1 becomes 0; an empty list always gives 0.
  int c = n == 0 ? 0 : Clamp(v, 0, n - 1);
  if (c == value_) {
    RefreshShownValue();
    return;
  }
  value_ = c;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  // The range test covers the empty list, where value_ is 0 but there is no first option to show.
  if (Text* t = captionText.get())
    t->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[value_].text : "";
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (auto& s : texts) options.push_back({s, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Reset without an event; options added afterwards show the first one as the caption.
  value_ = 0;
  RefreshShownValue();
}

// --- InputField ---

void InputField::SetCharacterLimit(int n) {
  limit_ = std::max(0, n);
  // Shortens text already over the new limit and notifies if it was cut. A limit of 0 means no
  // limit.
  Set(text_, true);
}
void InputField::SetText(const std::string& t) { Set(t, true); }
void InputField::SetTextWithoutNotify(const std::string& t) { Set(t, false); }

namespace {
// Cuts to n characters, counting UTF-8 sequences as one character.
std::string CutUtf8(const std::string& s, int n) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut falls on a
    // lead byte. "añb" cut to 2 keeps "añ", which is three bytes.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}
}  // namespace

void InputField::Set(const std::string& t, bool notify) {
  std::string n = limit_ > 0 ? CutUtf8(t, limit_) : t;
  // Typing into a full field ends here: the added characters are cut off again, so no event is
  // raised.
  if (n == text_) return;
  text_ = std::move(n);
  if (Text* tc = textComponent.get()) tc->text = text_;
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::Type(const std::string& chars) {
  if (!IsActive() || !IsInteractable()) return;
  SetText(text_ + chars);
}

void InputField::EndEdit() {
  if (!IsActive()) return;
  // Raised even if the text did not change, and without an interactable check, unlike Type.
  onEndEdit.Invoke(text_);
}

// --- ScrollRect ---

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

bool ScrollRect::Extents(int axis, float& cMin, float& cSize, float& vMin, float& vSize) const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return false;
  Rect vr = v->rect();
  Rect cr = c->rect();
  Vec3 lp = c->transform().localPosition();
  Vec3 ls = c->transform().localScale();
  vMin = axis == 0 ? vr.x : vr.y;
  vSize = axis == 0 ? vr.width : vr.height;
  // Local position plus the scaled rectangle offset gives the content's edge in its parent's
  // space, which is comparable with the view's rectangle when the view is that parent.
  cMin = (axis == 0 ? lp.x + cr.x * ls.x : lp.y + cr.y * ls.y);
  cSize = (axis == 0 ? cr.width * ls.x : cr.height * ls.y);
  return true;
}

float ScrollRect::Normalized(int axis) const {
  float cMin, cSize, vMin, vSize;
  if (!Extents(axis, cMin, cSize, vMin, vSize)) return 0;
  float hidden = cSize - vSize;
  // Content that fits has nothing to scroll, so the answer is just one end or the other and the
  // division is avoided.
  if (hidden <= 0) return vMin > cMin ? 1.0f : 0.0f;
  // For a view starting at -100 with size 200 and content of size 500 starting at -250, hidden is
  // 300 and the result is 150 / 300 = 0.5.
  return (vMin - cMin) / hidden;
}

void ScrollRect::SetNormalized(int axis, float v) {
  float cMin, cSize, vMin, vSize;
  if (!Extents(axis, cMin, cSize, vMin, vSize)) return;
  float hidden = cSize - vSize;
  if (hidden <= 0) return;
  float wanted = vMin - v * hidden;
  // The tolerance absorbs rounding, so a listener that sets the same position again does not raise
  // another event.
  if (std::fabs(wanted - cMin) < 1e-4f) return;
  MoveContent(axis, wanted - cMin);
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::SetNormalizedPosition(const Vec2& v) {
  // Each axis that moves raises its own event, and the first one still reports the old y.
  SetNormalized(0, v.x);
  SetNormalized(1, v.y);
}

void ScrollRect::MoveContent(int axis, float by) {
  // Callers must have had Extents succeed first, since content is used here without a null check.
  RectTransform* c = content.get();
  Vec2 p = c->anchoredPosition();
  p[axis] += by;
  c->SetAnchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}
void ScrollRect::OnBeginDrag(PointerEventData&) {}
void ScrollRect::OnEndDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled()) return;
  bool moved = false;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float cMin, cSize, vMin, vSize;
    if (!Extents(axis, cMin, cSize, vMin, vSize)) return;
    float hidden = cSize - vSize;
    // A negative hidden size would also put the lower clamp limit above the upper one.
    if (hidden <= 0) continue;
    // Held within the ends: content's min stays between vMin - hidden and vMin.
    float target = Clamp(cMin + e.delta[axis], vMin - hidden, vMin);
    if (target != cMin) {
      MoveContent(axis, target - cMin);
      moved = true;
    }
  }
  // One event covers both axes, and none is raised when the content is already held at its ends.
  if (moved) onValueChanged.Invoke(normalizedPosition());
}

// --- look-up ---

namespace {
// Compares names from the end of the path upwards, so "HUD/Score" matches a Score directly under
// HUD at any depth. An empty path matches every object.
bool MatchesPath(const GameObject& go, std::string_view path) {
  const Transform* t = &go.transform();
  while (!path.empty()) {
    size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!t || t->gameObject().name() != last) return false;
    t = t->parent();
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
  }
  return true;
}
}  // namespace

GameObject* FindWidget(std::string_view nameOrPath) {
  for (GameObject* g : AllSceneObjects()) {
    // Objects awaiting destruction are passed over, so a replacement of the same name can be found
    // at once.
    if (g->destroyRequested() || !g->activeInHierarchy()) continue;
    if (MatchesPath(*g, nameOrPath)) return g;
  }
  return nullptr;
}

}  // namespace eng::ui
