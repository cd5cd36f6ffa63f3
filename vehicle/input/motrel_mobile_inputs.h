#pragma once
// The scene-wide holder of the on-screen driving controls: six hold buttons, the touch steering
// wheel and the joystick. Each frame, while the mobile controls are switched on in the vehicle
// settings, it shows the controls of the chosen scheme (touch buttons, tilt, wheel or joystick)
// and the NOS button only for a player vehicle with NOS, and combines their values into the
// five mobile values the input manager reads. NOS also opens the throttle.
#include "engine/core/object.h"
#include "vehicle/core/motrel_component.h"

namespace eng {
class GameObject;
}
class Motrel_UIController;
class Motrel_UI_SteeringWheelController;
class Motrel_UI_Joystick;

class Motrel_MobileInputs : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_MobileInputs)
 public:
  Motrel_MobileInputs() = default;
  Motrel_MobileInputs(const Motrel_MobileInputs&) = default;

  eng::Ref<eng::GameObject> mobileCanvas;
  eng::Ref<Motrel_UIController> throttle, brake, left, right, ebrake, nos;  // any may be missing
  eng::Ref<Motrel_UI_SteeringWheelController> steeringWheel;
  eng::Ref<Motrel_UI_Joystick> joystick;

  float throttleInput = 0;
  float steerInput = 0;  // -1..1
  float brakeInput = 0;
  float ebrakeInput = 0;  // handbrake
  float nosInput = 0;

  // The stored instance, else the first one in the loaded scenes; none is created.
  static Motrel_MobileInputs* Instance();

  // After the buttons' own updates, before the input manager reads the values.
  int ExecutionOrder() const override { return -90; }
  void Awake() override;
  void Update() override;
};
