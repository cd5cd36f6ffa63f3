/*
 * Converts finger positions into steering values for two controls. The wheel's trigger callbacks
 * record the touch, and LateUpdate turns the change of angle since the last frame into wheel
 * rotation, or winds the wheel back once released, before deriving input from the angle. The
 * joystick works directly in its drag handler, storing a vector of length at most 1. Both measure
 * their centre once at start-up, so touches are judged against that point even if the control is
 * moved later.
 */
#include "vehicle/input/motrel_ui_steering.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

// --- steering wheel ---

void Motrel_UI_SteeringWheelController::Awake() {
  Motrel_UIComponent::Awake();
  steeringWheelTexture = GetComponent<eng::ui::Image>();
  // Nothing to turn without the wheel image.
  if (!steeringWheelTexture) return;
  eng::GameObject& image = steeringWheelTexture->gameObject();
  steeringWheelRect = image.GetComponent<eng::ui::RectTransform>();
  steeringWheelCanvasGroup = image.GetComponent<eng::ui::CanvasGroup>();
  if (steeringWheelRect) steeringWheelCenter = steeringWheelRect->screenPosition();
  eng::ui::EventTrigger* trigger = image.GetComponent<eng::ui::EventTrigger>();
  if (!trigger) trigger = &image.AddComponent<eng::ui::EventTrigger>();
  eventTrigger = trigger;
  eng::Ref<Motrel_UI_SteeringWheelController> self(this);
  trigger->AddListener(eng::ui::EventTriggerType::PointerDown, [self](eng::ui::PointerEventData& e) {
    if (!self) return;
    self->steeringWheelPressed = true;
    self->steeringWheelTouchPos = e.position;
    // The angle of the grab becomes the reference, so the wheel turns by the movement from there
    // instead of jumping to the finger.
    self->steeringWheelTempAngle = self->TouchAngle(e.position);
  });
  trigger->AddListener(eng::ui::EventTriggerType::Drag, [self](eng::ui::PointerEventData& e) {
    if (self) self->steeringWheelTouchPos = e.position;
  });
  auto release = [self](eng::ui::PointerEventData&) {
    if (self) self->steeringWheelPressed = false;
  };
  trigger->AddListener(eng::ui::EventTriggerType::EndDrag, release);
  // A tap that never drags ends with the pointer going up.
  trigger->AddListener(eng::ui::EventTriggerType::PointerUp, release);
}

void Motrel_UI_SteeringWheelController::OnEnable() {
  Motrel_UIComponent::OnEnable();
  input = 0;
  steeringWheelPressed = false;
}

void Motrel_UI_SteeringWheelController::OnDisable() {
  Motrel_UIComponent::OnDisable();
  input = 0;
  steeringWheelPressed = false;
}

// Unsigned angle in degrees from the +y direction: 0 along +y, 90 on either side, 180 along -y.
// The side is lost here, so LateUpdate works it out from x.
float Motrel_UI_SteeringWheelController::TouchAngle(const eng::Vec2& point) const {
  const eng::Vec2 d = point - steeringWheelCenter;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len <= 0) return 0;
  const float cosine = std::clamp(d.y / len, -1.0f, 1.0f);
  return std::acos(cosine) * eng::Rad2Deg;
}

// Rounded to two decimals: 100 degrees of a 270 maximum is about 37.04 percent, giving 0.37.
float Motrel_UI_SteeringWheelController::GetSteeringWheelInput() const {
  return static_cast<float>(
      eng::RoundHalfEven(steeringWheelAngle / steeringWheelMaximumsteerAngle * 100.0) / 100.0);
}

void Motrel_UI_SteeringWheelController::LateUpdate() {
  bool turn = true;
  if (!steeringWheelCanvasGroup || !steeringWheelRect) {
    if (steeringWheelTexture) steeringWheelTexture->gameObject().SetActive(false);
    turn = false;
  } else if (!steeringWheelTexture->gameObject().activeSelf()) {
    steeringWheelTexture->gameObject().SetActive(true);
    turn = false;
  }
  if (turn) {
    bool rotate = true;
    if (steeringWheelPressed) {
      steeringWheelNewAngle = TouchAngle(steeringWheelTouchPos);
      const eng::Vec2 d = steeringWheelTouchPos - steeringWheelCenter;
      // Near the centre a small movement swings the angle widely, so it is ignored. The reference
      // angle is still updated below, which avoids a jump on leaving the zone.
      if (std::sqrt(d.x * d.x + d.y * d.y) > steeringWheelCenterDeadZoneRadius) {
        const float delta = steeringWheelNewAngle - steeringWheelTempAngle;
        // On the right, going from 80 to 90 adds 10. On the left the same turning direction runs
        // from 90 to 80, so the change is negated and also adds 10.
        steeringWheelAngle += steeringWheelTouchPos.x > steeringWheelCenter.x ? delta : -delta;
      }
      steeringWheelAngle =
          std::clamp(steeringWheelAngle, -steeringWheelMaximumsteerAngle, steeringWheelMaximumsteerAngle);
      steeringWheelTempAngle = steeringWheelNewAngle;
    } else if (!eng::Approximately(steeringWheelAngle, 0)) {
      // The speed doubles as the snap threshold: at speed 5 an angle of 4 goes straight to 0,
      // while 40 moves by 10 in a 0.02 s frame.
      if (std::fabs(steeringWheelAngle) < std::fabs(steeringWheelResetPosSpeed)) {
        steeringWheelAngle = 0;
        rotate = false;  // the image follows next frame
      } else {
        steeringWheelAngle =
            eng::MoveTowards(steeringWheelAngle, 0, steeringWheelResetPosSpeed * eng::Time::deltaTime() * 100);
      }
    }
    if (rotate) steeringWheelRect->transform().SetEulerAngles({0, 0, -steeringWheelAngle});
  }
  input = GetSteeringWheelInput();
}

// --- joystick ---

void Motrel_UI_Joystick::Start() {
  Motrel_UIComponent::Start();
  if (!backgroundSprite) return;
  if (_refCam)
    joystickPosition = eng::Vec2(_refCam->WorldToScreenPoint(backgroundSprite->transform().position()));
  else
    joystickPosition = backgroundSprite->screenPosition();
}

void Motrel_UI_Joystick::OnDrag(eng::ui::PointerEventData& e) {
  if (!backgroundSprite) return;
  const eng::Vec2 d = e.position - joystickPosition;
  const float r = backgroundSprite->rect().width * 0.5f;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Within the radius the vector is proportional: a radius of 100 and a drag of 50 give 0.5.
  // Beyond it the length is held at 1, which keeps the handle on the rim.
  if (len <= r)
    inputVector = r > 0 ? d / r : eng::Vec2(0);
  else
    inputVector = len > 0.00001f ? d / len : eng::Vec2(0);
  if (handleSprite) handleSprite->SetAnchoredPosition(inputVector * r);
}

void Motrel_UI_Joystick::OnEnable() {
  Motrel_UIComponent::OnEnable();
  Center();
}

void Motrel_UI_Joystick::OnDisable() {
  Motrel_UIComponent::OnDisable();
  Center();
}

void Motrel_UI_Joystick::Center() {
  inputVector = eng::Vec2(0);
  if (handleSprite) handleSprite->SetAnchoredPosition(eng::Vec2(0));
}
