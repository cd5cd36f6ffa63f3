#pragma once
// The vehicle's sound, as far as the car controller hands it collisions and tyre events.
// The audio Part completes this class.
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Audio : public Motrel_Component {
 public:
  virtual void OnCollision(const eng::Collision& collision) = 0;
  virtual void DeflateWheel() = 0;
  virtual void InflateWheel() = 0;
};
