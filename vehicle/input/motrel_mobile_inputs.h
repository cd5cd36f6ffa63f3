#pragma once
// The scene-wide holder of the on-screen driving controls, as far as the input manager reads
// it: the five combined mobile values. The mobile controls complete this class (the hold
// buttons, steering wheel and joystick, and the per-frame combination into these values).
#include "vehicle/core/motrel_component.h"

class Motrel_MobileInputs : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_MobileInputs)
 public:
  Motrel_MobileInputs() = default;
  Motrel_MobileInputs(const Motrel_MobileInputs&) = default;

  float throttleInput = 0;
  float steerInput = 0;  // -1..1
  float brakeInput = 0;
  float ebrakeInput = 0;  // handbrake
  float nosInput = 0;

  // The stored instance, else the first one in the loaded scenes; none is created.
  static Motrel_MobileInputs* Instance();

  void Awake() override;
};
