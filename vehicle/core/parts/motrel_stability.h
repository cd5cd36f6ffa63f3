#pragma once
// The driving assists, as far as the behaviour presets and the contact hand-over use them.
// The stability Part completes this class.
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Stability : public Motrel_Component {
 public:
  bool ABS = true, ESP = true, TCS = true;
  bool steeringHelper = true, tractionHelper = true, angularDragHelper = false;
  float steerHelperStrength = 0.1f;
  float tractionHelperStrength = 0.1f;
  float angularDragHelperStrength = 0.1f;

  // Landing damping on contact entry.
  virtual void OnCollision(const eng::Collision& collision) = 0;
};
