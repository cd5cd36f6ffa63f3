#pragma once
// Mount points on a vehicle for the hood and wheel views: the camera rig becomes a child of
// the mount while those views run. A mount may hang on its own rigid body (a jointed mount
// that sways with the body); its interpolation is switched so the view does not shake.
#include "engine/core/routine.h"
#include "vehicle/core/motrel_component.h"

class Motrel_HoodCamera : public Motrel_Component {
  ENG_COMPONENT(Motrel_HoodCamera)
 public:
  Motrel_HoodCamera() = default;
  Motrel_HoodCamera(const Motrel_HoodCamera&) = default;

  // With a rigid body on the mount: one physics step later its interpolation goes off.
  void FixShake();
  // A configurable joint without a connected body is tied to the vehicle's body; without a
  // vehicle the joint and the mount's body are removed (logged as an error).
  void CheckJoint();

  void Awake() override;

 private:
  eng::Routine FixShakeDelayed();
};

class Motrel_WheelCamera : public Motrel_Component {
  ENG_COMPONENT(Motrel_WheelCamera)
 public:
  Motrel_WheelCamera() = default;
  Motrel_WheelCamera(const Motrel_WheelCamera&) = default;

  // With a rigid body on the mount: interpolation off for one physics step, then on again.
  void FixShake();

 private:
  eng::Routine FixShakeDelayed();
};
