#pragma once
// The vehicle's engine: turns the player's throttle (plus the idle demand) into rpm and
// torque, and hands the torque to the clutch through its output event.
//
//  - each frame: the fuel demand (throttle plus idle, nothing while fuel is cut or the engine
//    is off);
//  - each physics step: the rpm model (free revving when the drivetrain is open, pulled toward
//    the wheels when coupled, decay with the clutch pressed or the engine off, over-rev braking
//    on the powered wheels), the rev limiter, the turbo, the torque from the curve, the fade
//    when the wheels out-run the engine, then the output.
//
// Fuel cut has two causes, each with its own flag: the rev limiter (revLimiterCutFuel, written
// by the engine's step) and the speed limiter (speedLimiterCutFuel, written by the limiter
// add-on). cutFuel is their union, refreshed whenever either side acts, so neither cause can
// silently release the other's cut.
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_output.h"

class Motrel_Engine : public Motrel_Component {
  ENG_COMPONENT(Motrel_Engine)
 public:
  Motrel_Engine() = default;
  Motrel_Engine(const Motrel_Engine&) = default;

  bool overrideEngineRPM = false;  // an outside writer sets engineRPM; idle, fuel and rpm steps skip
  bool engineRunning = true;
  bool engineStarting = false;     // the start routine is under way
  float engineRPM = 0;
  float minEngineRPM = 750;        // idle
  float maxEngineRPM = 7000;       // red line
  float engineAccelerationRate = 0.75f;    // share of the red line gained per second, full fuel, open
  float engineCouplingToWheelsRate = 1.5f; // how fast the rpm follows the wheels when coupled
  float engineDecelerationRate = 0.35f;    // relative fall per second with the clutch pressed
  float wantedEngineRPMRaw = 0;
  float engineVelocity = 0;                // smoothing state
  // rpm -> torque factor.
  eng::AnimationCurve NMCurve{{750, 0.8f, 0, 0}, {4500, 1.0f, 0, 0}, {7000, 0.85f, 0, 0}};
  bool autoCreateNMCurve = true;  // template editing only
  float maxTorqueAtRPM = 4500;    // template editing only
  bool engineRevLimiter = true;
  bool cutFuel = false;              // union of the two causes below
  bool revLimiterCutFuel = false;    // the rev limiter's cause
  bool speedLimiterCutFuel = false;  // the speed limiter's cause (written by the limiter add-on)
  bool turboCharged = false;
  float turboChargePsi = 0;
  float turboChargePsi_Old = 0;
  float maxTurboChargePsi = 12;
  float turboChargerCoEfficient = 1.75f;
  bool turboBlowOut = false;
  float multiplier = 1;  // torque multiplier for the next physics step; reset after every step
  float engineInertia = 0.15f;
  float sensitiveEngineInertia = 0.15f;
  float fuelInput = 0;   // 0..1
  float idleInput = 0;   // 0..1
  float maximumTorqueAsNM = 300;
  float producedTorqueAsNM = 0;
  Motrel_Output output;  // beside the torque it carries: the step writes both, then calls the event
  Motrel_Event_Output outputEvent;

  // Starts the engine after 1 s of game time (engineStarting meanwhile); nothing when it is
  // running or already starting.
  virtual void StartEngine();
  void StopEngine() { engineRunning = false; }
  void OverrideRPM(float rpm) { engineRPM = rpm; }
  void Multiply(float m) { multiplier = m; }
  // The speed limiter's fuel cut (kept apart from the rev limiter's).
  void SetSpeedLimiterCutFuel(bool cut) {
    speedLimiterCutFuel = cut;
    cutFuel = revLimiterCutFuel || speedLimiterCutFuel;
  }

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Engine; }
  void Update() override;
  void FixedUpdate() override;

 private:
  eng::Routine StartEngineDelayed();
  void StepRPM(float dt);
  void StepTurbo();
  void StepTorque();
  eng::Transient<eng::RoutineHandle> starting_;
};
