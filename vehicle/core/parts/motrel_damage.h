#pragma once
// Body damage, as far as the car controller hands it collisions and the facade repairs. The
// damage Part completes this class.
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Damage : public Motrel_Component {
 public:
  bool repairNow = false;  // a repair runs at the next update
  bool repaired = false;
  bool deformingNow = false;  // the body is being deformed (a spike strip sets it)
  bool deformed = false;
  virtual void OnCollision(const eng::Collision& collision) = 0;
};
