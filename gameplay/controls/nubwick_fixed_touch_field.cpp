/*
 * Adds marker logging and a delayed release check to the inherited drag handling, and keeps one
 * registered instance.
 */
#include "gameplay/controls/nubwick_fixed_touch_field.h"

#include "engine/core/log.h"
#include "engine/input/legacy.h"

namespace Nubwick {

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

void FixedTouchField::OnPointerDown(eng::ui::PointerEventData& e) {
  TouchDragField::OnPointerDown(e);
  eng::Log::Info(kMarker);
}

void FixedTouchField::OnPointerUp(eng::ui::PointerEventData& e) {
  // Read before the base handler runs, so the comparison afterwards shows whether this event ended
  // the press; a release that leaves Pressed set starts no check.
  const bool wasPressed = Pressed;
  TouchDragField::OnPointerUp(e);
  if (wasPressed && !Pressed) StartRoutine(ReleaseCheck());
}

eng::Routine FixedTouchField::ReleaseCheck() {
  // Touches are counted after the wait, so a finger put down again in the meantime suppresses the
  // second marker.
  co_await eng::Wait(kReleaseCheckDelay);
  if (eng::input::Input::touchCount() == 0) eng::Log::Info(kMarker);
}

}  // namespace Nubwick
