/*
 * Turns the position of one pressing pointer into a per-frame movement. A press stores the
 * pointer's id and position, and drags refresh the stored position. While pressed, Update
 * subtracts the previous reading from the current one and keeps the current one for the next
 * frame.
 */
#include "gameplay/controls/fixed_touch_field.h"

#include "engine/input/legacy.h"

void FixedTouchField::Awake() {
  if (FixedTouchField* existing = instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *instance_ = this;
}

void FixedTouchField::OnDestroy() {
  if (instance() == this) *instance_ = nullptr;
}

eng::Vec2 FixedTouchField::PointerPosition() const {
  if (PointerId >= 0) {
    for (const eng::input::Touch& t : eng::input::Input::touches())
      if (t.fingerId == PointerId) return t.position;
    return eventPosition_;
  }
  // Ids -1 to -3 follow the mouse; -4 and below use the last event position.
  if (PointerId >= -3 && eng::input::Input::mousePresent()) {
    const eng::Vec3 m = eng::input::Input::mousePosition();
    return {m.x, m.y};
  }
  return eventPosition_;
}

void FixedTouchField::Update() {
  if (!Pressed) {
    TouchDist = eng::Vec2(0);
    return;
  }
  const eng::Vec2 now = PointerPosition();
  TouchDist = now - PointerOld;
  PointerOld = now;
}

void FixedTouchField::OnPointerDown(eng::ui::PointerEventData& e) {
  Pressed = true;
  PointerId = e.pointerId;
  eventPosition_ = e.position;
  // Read through PointerPosition, after the id and event position are set, so the first Update
  // subtracts two readings of the same source.
  PointerOld = PointerPosition();
}

void FixedTouchField::OnDrag(eng::ui::PointerEventData& e) {
  if (Pressed && e.pointerId == PointerId) eventPosition_ = e.position;
}

void FixedTouchField::OnPointerUp(eng::ui::PointerEventData& e) {
  if (e.pointerId != PointerId) return;
  Pressed = false;
  TouchDist = eng::Vec2(0);
}
