#pragma once
// The per-vehicle input filter, as far as the hub and the behaviour presets use it. The
// vehicle input completes this class (the frame filter, the input events, ResetInputs).
#include "engine/core/math.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Input : public Motrel_Component {
 public:
  float throttleInput = 0;
  float steerInput = 0;  // -1..1
  float brakeInput = 0;
  float handbrakeInput = 0;
  float clutchInput = 0;
  float nosInput = 0;
  // Steering multiplier (0..1) by absolute speed in km/h.
  eng::AnimationCurve steeringCurve{{0, 1, 0, 0}, {100, 0.2f, 0, 0}, {200, 0.15f, 0, 0}};
  bool steeringLimiter = true;
  bool counterSteering = true;
  float counterSteerFactor = 0.5f;
  bool applyBrakeOnDisable = false;
  bool applyHandBrakeOnDisable = true;

  // A fresh zero input record and the six filtered values at 0.
  virtual void ResetInputs() = 0;
  void Reload() override { ResetInputs(); }
};
