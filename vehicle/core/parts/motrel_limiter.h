#pragma once
// The per-gear speed limiter. Each physics step, above the current gear's limit (km/h) it cuts
// the engine's fuel (the engine's speed-limiter cause) and, with applyDownhillForce, pushes
// against the body's motion so a slope cannot carry the vehicle past the limit either. A limit
// of 0 or less, or a gear without an entry, is not limited.
#include <vector>

#include "vehicle/core/motrel_component.h"

class Motrel_Limiter : public Motrel_Component {
  ENG_COMPONENT(Motrel_Limiter)
 public:
  Motrel_Limiter() = default;
  Motrel_Limiter(const Motrel_Limiter&) = default;

  std::vector<float> limitSpeedAtGear;  // km/h per gear; <= 0 = no limit
  bool autoSet = false;                 // take the gearbox's target speeds every step
  bool limitingNow = false;
  bool applyDownhillForce = true;
  float downhillForceStrength = 20;     // m/s² of push against the motion

  // Template editing: one "no limit" (-1) entry per gear of the vehicle's gearbox; logs an
  // error when the vehicle has no gearbox.
  void Reset();

  // Also releases the engine's cut, so a limiter switched off mid-limit cannot leave it on.
  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void FixedUpdate() override;
};
