#pragma once
// Contact and scrape sparks and the wheel-slip emitters, as far as the car controller hands
// them contacts. The particles Part completes these classes.
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Particles : public Motrel_Component {
 public:
  virtual void OnCollision(const eng::Collision& collision) = 0;       // contact entry
  virtual void OnCollisionContinues(const eng::Collision& collision) = 0;  // scrape sparks
  virtual void OnCollisionEnds() = 0;                                  // stop scrape sparks
};

// A wheel's smoke or dust emitter; it may sit outside a vehicle (it needs no controller).
class Motrel_WheelSlipParticles : public Motrel_Component {};
