/*
 * Turns a finger's press, drag and release into two axis values. Deflection is measured from
 * centre_, in the stick's anchored coordinates: Start records the resting places, OnPointerDown
 * may move the centre under the finger, OnDrag measures the offset from it, and OnPointerUp
 * restores the resting state.
 */
#include "aircraft_traffic/helicopter/simple_joystick.h"

#include <cmath>

namespace Rotavel {

namespace {
eng::ui::RectTransform* RectOf(const eng::Ref<eng::ui::Image>& image) {
  return image ? image->rectTransform() : nullptr;
}
// Places a rectangle's pivot at a screen point.
void MoveTo(eng::ui::RectTransform* r, const eng::Vec2& screen) {
  eng::Vec3 world;
  if (r && r->ScreenPointToWorldPointInRectangle(screen, world)) r->transform().SetPosition(world);
}
// The directions are bits: Both (3) & Vertical (2) gives 2, so Both passes the test for either
// axis.
bool Has(ControlMovementDirection set, ControlMovementDirection axis) {
  return (static_cast<int>(set) & static_cast<int>(axis)) != 0;
}
}  // namespace

void SimpleJoystick::Awake() { *instance_ = this; }

void SimpleJoystick::Start() {
  if (auto* s = RectOf(Stick)) stickInitial_ = s->anchoredPosition();
  if (auto* b = RectOf(JoystickBase)) baseInitial_ = b->anchoredPosition();
  centre_ = stickInitial_;
  if (auto* s = RectOf(Stick)) s->SetAnchoredPosition(stickInitial_);
  if (auto* b = RectOf(JoystickBase)) b->SetAnchoredPosition(baseInitial_);
  // A stick without range never deflects (rather than dividing by zero).
  invRange_ = MovementRange > 0 ? 1 / MovementRange : 0;
  if (HideOnRelease) ShowGraphics(false);
}

void SimpleJoystick::ShowGraphics(bool show) {
  if (JoystickBase) JoystickBase->SetEnabled(show);
  if (Stick) Stick->SetEnabled(show);
}

void SimpleJoystick::OnPointerDown(eng::ui::PointerEventData& e) {
  if (HideOnRelease) ShowGraphics(true);
  if (!SnapsToFinger) {
    OnDrag(e);
    return;
  }
  MoveTo(RectOf(JoystickBase), e.position);
  MoveTo(RectOf(Stick), e.position);
  // Read back after the move, because e.position is a screen point while centre_ is an anchored
  // one. The outputs are left alone until the first drag.
  if (auto* s = RectOf(Stick)) centre_ = s->anchoredPosition();
}

void SimpleJoystick::OnDrag(eng::ui::PointerEventData& e) {
  eng::ui::RectTransform* stick = RectOf(Stick);
  if (!stick) return;
  MoveTo(stick, e.position);
  eng::Vec2 p = stick->anchoredPosition();
  // A forbidden axis is pinned to the centre before the length is taken, so movement along it
  // neither deflects the stick nor uses up range.
  if (!Has(JoystickMoveAxis, ControlMovementDirection::Horizontal)) p.x = centre_.x;
  if (!Has(JoystickMoveAxis, ControlMovementDirection::Vertical)) p.y = centre_.y;
  const eng::Vec2 d = p - centre_;
  const float len = glm::length(d);
  if (len > MovementRange && len > 0) {
    const eng::Vec2 dir = d / len;
    if (MoveBase && SnapsToFinger) {
      const eng::Vec2 excess = dir * (len - MovementRange);
      // With range 50 and the finger 80 to the right, the centre slides 30 and the stick stays at
      // 80: (80 - 30) / 50 = 1. In the other branch the stick is held at 50, which also gives 1.
      centre_ += excess;
      if (auto* b = RectOf(JoystickBase)) b->SetAnchoredPosition(b->anchoredPosition() + excess);
    } else {
      p = centre_ + dir * MovementRange;
    }
  }
  stick->SetAnchoredPosition(p);
  HorizontalValue = eng::Clamp((p.x - centre_.x) * invRange_, -1.0f, 1.0f);
  VerticalValue = eng::Clamp((p.y - centre_.y) * invRange_, -1.0f, 1.0f);
}

void SimpleJoystick::OnPointerUp(eng::ui::PointerEventData&) {
  if (auto* s = RectOf(Stick)) s->SetAnchoredPosition(stickInitial_);
  if (auto* b = RectOf(JoystickBase)) b->SetAnchoredPosition(baseInitial_);
  HorizontalValue = 0;
  VerticalValue = 0;
  centre_ = stickInitial_;
  if (HideOnRelease) ShowGraphics(false);
}

}  // namespace Rotavel
