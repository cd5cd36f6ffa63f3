#pragma once
// The driving assists. Each physics step, after the wheels have measured their slips, they
// add brake torque and set cut factors on the wheels (consumed in the wheels' next step) and
// nudge the body:
//  - ESP brakes single wheels against a sideways slide, TCS cuts the drive of a wheel spinning
//    the way the vehicle drives, ABS cuts the brake of a locking wheel (slip scaled by pedal);
//  - the steering assist damps sideways sliding and yaw, the traction assist lowers front grip
//    while the car yaws into the turn, the angular-drag assist raises the body's angular drag
//    with speed, the drift-angle limiter damps spin beyond maxDriftAngle;
//  - with a drift behaviour preset, drift forces push the rear out and forward;
//  - a contact from below damps the body's spin once (a landing).
// Every assist scales with groundedFactor, which rises from 0 to 1 over 2 s on the ground
// (0.35 while the handbrake is pulled).
#include <vector>

#include "engine/core/routine.h"
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Axles;
class Motrel_Axle;

class Motrel_Stability : public Motrel_Component {
  ENG_COMPONENT(Motrel_Stability)
 public:
  Motrel_Stability() = default;
  Motrel_Stability(const Motrel_Stability&) = default;

  eng::Ref<Motrel_Axles> AxleManager;
  eng::Ref<Motrel_Axle> frontAxle, rearAxle;
  std::vector<eng::Ref<Motrel_Axle>> poweredAxles, steeringAxles, brakedAxles;
  bool ABS = true, ESP = true, TCS = true;
  float engageABSThreshold = 0.35f;
  float engageESPThreshold = 0.5f;
  float engageTCSThreshold = 0.35f;
  float ABSIntensity = 1;
  float ESPIntensity = 0.75f;
  float TCSIntensity = 1;
  bool ABSEngaged = false, ESPEngaged = false, TCSEngaged = false;  // acted in the last step
  bool steeringHelper = true, tractionHelper = true;
  bool angularDragHelper = false, driftAngleLimiter = false;
  float maxDriftAngle = 35;  // degrees
  float driftAngleCorrectionFactor = 5;
  float steerHelperStrength = 0.025f;
  float tractionHelperStrength = 0.05f;
  float angularDragHelperStrength = 0.075f;
  float groundedFactor = 0;  // 0..1
  bool dampingAngularVelocity = false;  // a landing damping is in progress

  // Landing damping on contact entry (handed over by the car controller).
  virtual void OnCollision(const eng::Collision& collision);

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void Start() override;
  void FixedUpdate() override;

 private:
  void TakeAxles();
  void StepESP();
  void StepTCS();
  void StepABS();
  void SteerHelper();
  void TractionHelper();
  void AngularDragHelper(float dt);
  void DriftAngleLimiter(float dt);
  void DriftForces();
  eng::Routine EndDampingAfterStep();
};
