#pragma once
// The two on-screen steering controls of the mobile inputs.
//
//  - Motrel_UI_SteeringWheelController: a wheel image the player turns with a finger. The touch
//    angle is the unsigned angle from screen up to the touch around the wheel's centre; each
//    frame while held the wheel turns by the change of that angle (clockwise right of the
//    centre, counter-clockwise left of it), up to +-270 degrees; released, it springs back.
//    `input` is the wheel angle over its maximum, in steps of 0.01.
//  - Motrel_UI_Joystick: a pad and a knob; a drag gives the offset from the pad's centre over
//    the pad's radius, cut to a unit vector beyond the rim.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"
#include "vehicle/core/motrel_component.h"

namespace eng {
class Camera;
}
namespace eng::ui {
class Image;
class RectTransform;
class CanvasGroup;
class EventTrigger;
}  // namespace eng::ui

class Motrel_UI_SteeringWheelController : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_SteeringWheelController)
 public:
  Motrel_UI_SteeringWheelController() = default;
  Motrel_UI_SteeringWheelController(const Motrel_UI_SteeringWheelController&) = default;

  eng::Ref<eng::ui::Image> steeringWheelTexture;
  float input = 0;               // -1..1
  float steeringWheelAngle = 0;  // degrees, positive clockwise
  float steeringWheelMaximumsteerAngle = 270;
  float steeringWheelResetPosSpeed = 20;  // x 100 degrees per second
  float steeringWheelCenterDeadZoneRadius = 5;
  eng::Ref<eng::ui::RectTransform> steeringWheelRect;
  eng::Ref<eng::ui::CanvasGroup> steeringWheelCanvasGroup;
  float steeringWheelTempAngle = 0;
  float steeringWheelNewAngle = 0;
  bool steeringWheelPressed = false;
  eng::Vec2 steeringWheelCenter{0};
  eng::Vec2 steeringWheelTouchPos{0};
  eng::Ref<eng::ui::EventTrigger> eventTrigger;

  float GetSteeringWheelInput() const;
  bool IsPressed() const { return steeringWheelPressed; }
  // Unsigned degrees (0..180) from screen up to point - centre; 0 at the centre.
  float TouchAngle(const eng::Vec2& point) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

class Motrel_UI_Joystick : public Motrel_UIComponent,
                           public eng::ui::IPointerDownHandler,
                           public eng::ui::IPointerUpHandler,
                           public eng::ui::IDragHandler {
  ENG_COMPONENT(Motrel_UI_Joystick)
 public:
  Motrel_UI_Joystick() = default;
  Motrel_UI_Joystick(const Motrel_UI_Joystick&) = default;

  eng::Ref<eng::ui::RectTransform> backgroundSprite;  // the pad
  eng::Ref<eng::ui::RectTransform> handleSprite;      // the knob
  eng::Vec2 inputVector{0};
  eng::Vec2 joystickPosition{0};  // the pad's centre on screen
  eng::Ref<eng::Camera> _refCam;  // empty for an overlay canvas

  float inputHorizontal() const { return inputVector.x; }
  float inputVertical() const { return inputVector.y; }

  void OnPointerDown(eng::ui::PointerEventData&) override {}
  void OnPointerUp(eng::ui::PointerEventData&) override { Center(); }
  void OnDrag(eng::ui::PointerEventData& e) override;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Center();
};
