#pragma once
// The nitrous boost. Each frame, while the driver holds the NOS input with at least half
// throttle and the engine runs, it spends boost time and multiplies the engine's torque for
// the engine's next physics step. After regenerateTime seconds without use the charge refills
// at regenerateRate seconds per second.
#include "vehicle/core/motrel_component.h"

class Motrel_Nos : public Motrel_Component {
  ENG_COMPONENT(Motrel_Nos)
 public:
  Motrel_Nos() = default;
  Motrel_Nos(const Motrel_Nos&) = default;

  bool nosInUse = false;  // boost active this frame
  float torqueMultiplier = 1.5f;
  float amount = 1;          // remaining share, timer / durationTime
  float durationTime = 3;    // s, a full charge
  float timer = 3;           // s of boost left
  float regenerateTime = 2;  // s of rest before refilling
  float regenerateTimer = 1; // s since last use
  float regenerateRate = 1;  // refill seconds per second

  void Reload() override { nosInUse = false; }
  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void Update() override;
};
