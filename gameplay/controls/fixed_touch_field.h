#pragma once
// The touch-drag field of the on-foot controls: while pressed (a finger or the mouse), the
// pointer's movement in screen pixels since the previous frame; (0, 0) while not pressed.
// One per process run: a later copy destroys itself.
//
// The pressing pointer is followed through the device state (its touch by finger id, or the
// mouse); a pointer the device does not know (a scripted one) is followed through the
// positions its drag events report.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"

class FixedTouchField : public eng::Component,
                        public eng::ui::IPointerDownHandler,
                        public eng::ui::IPointerUpHandler,
                        public eng::ui::IDragHandler {
  ENG_COMPONENT(FixedTouchField)

  static FixedTouchField* instance() { return instance_->get(); }

  eng::Vec2 TouchDist{0};  // movement since the previous frame while pressed
  eng::Vec2 PointerOld{0};
  int PointerId = 0;
  bool Pressed = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnPointerDown(eng::ui::PointerEventData& e) override;
  void OnPointerUp(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;

 private:
  // Where the pressing pointer is now, as the device or its events report it.
  eng::Vec2 PointerPosition() const;

  eng::Vec2 eventPosition_{0};
  static eng::Static<eng::Ref<FixedTouchField>> instance_;
};

inline eng::Static<eng::Ref<FixedTouchField>> FixedTouchField::instance_;
