#pragma once
// The mobile scheme's on-screen stick. A press (with SnapsToFinger) brings base and stick
// under the finger; dragging moves the stick within MovementRange of the centre on the
// permitted axes (with MoveBase and SnapsToFinger the base slides after a finger that goes
// farther); releasing puts both back. Outputs are -1..1 per axis.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"

namespace Rotavel {

enum class ControlMovementDirection { Horizontal = 1, Vertical = 2, Both = 3 };

class SimpleJoystick : public eng::Component,
                       public eng::ui::IPointerDownHandler,
                       public eng::ui::IDragHandler,
                       public eng::ui::IPointerUpHandler {
  ENG_COMPONENT(SimpleJoystick)
 public:
  SimpleJoystick() = default;
  SimpleJoystick(const SimpleJoystick&) = default;

  static SimpleJoystick* Instance() { return instance_->get(); }

  float MovementRange = 50;  // UI units
  bool HideOnRelease = false;
  bool MoveBase = true;
  bool SnapsToFinger = true;
  ControlMovementDirection JoystickMoveAxis = ControlMovementDirection::Both;
  eng::Ref<eng::ui::Image> JoystickBase;
  eng::Ref<eng::ui::Image> Stick;

  float HorizontalValue = 0;
  float VerticalValue = 0;

  void Awake() override;
  void Start() override;
  void OnPointerDown(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
  void OnPointerUp(eng::ui::PointerEventData& e) override;

 private:
  void ShowGraphics(bool show);
  eng::Vec2 stickInitial_{0}, baseInitial_{0}, centre_{0};
  float invRange_ = 0;
  static eng::Static<eng::Ref<SimpleJoystick>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<SimpleJoystick>> SimpleJoystick::instance_;

}  // namespace Rotavel
