#pragma once
// The body's centre of mass and the air and road on it. Each physics step: downforce on every
// wheel growing with the square of the forward speed, air resistance at the centre of mass,
// rolling resistance while coasting, the body's own drag falling away with throttle, and the
// righting of a vehicle that stays on its side or roof at walking pace.
//
// The centre of mass follows the child "COM" (created at (0, -0.3, 0) when missing).
#include "engine/core/component.h"
#include "vehicle/core/motrel_component.h"

class Motrel_AeroDynamics : public Motrel_Component {
  ENG_COMPONENT(Motrel_AeroDynamics)
 public:
  Motrel_AeroDynamics() = default;
  Motrel_AeroDynamics(const Motrel_AeroDynamics&) = default;

  eng::Ref<eng::Transform> com;  // centre-of-mass marker
  float downForce = 10;
  float airResistance = 10;
  float wheelResistance = 10;  // rolling resistance
  bool ignoreRigidbodyDragOnAccelerate = true;
  bool dynamicCOM = false;     // re-apply the centre of mass every step
  bool autoReset = true;       // right the vehicle when it stays tipped
  float autoResetTime = 3;     // s
  float autoResetTimer = 0;    // s
  float defaultDrag = -1;      // body drag taken at the first step; -1 = not yet taken

  // The centre-of-mass marker, created when missing.
  eng::Transform* COM();
  // A speed-limit zone's drag: while set (>= 0) it replaces the throttle-scaled body drag, so
  // the zone is not overwritten by this part's own drag step.
  void SetZoneDrag(float drag) { zoneDrag_ = drag; }
  float zoneDrag() const { return zoneDrag_; }

  void Reload() override { autoResetTimer = 0; }
  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void Start() override;
  void FixedUpdate() override;

 private:
  void ApplyCOM();
  float zoneDrag_ = -1;
};
