#pragma once
// The vehicle camera rig, as far as the scene manager drives it; the camera Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;

class Motrel_Camera : public Motrel_GenericComponent {
 public:
  // Follows the vehicle: new target, auto-focus when enabled, reset, reference rotation.
  virtual void SetTarget(Motrel_CarController* vehicle) = 0;
  // Detaches the rig from any parent and forgets the vehicle.
  virtual void RemoveTarget() = 0;
  // Next mode of the cycle.
  virtual void ChangeCamera() = 0;
};
