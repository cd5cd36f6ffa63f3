#pragma once
// The root component of every drivable vehicle. It owns no physics of its own: each physics
// step it gathers the player's inputs from the vehicle's input component, averages what the
// axles applied, copies the drivetrain's state and computes the vehicle's speeds, so that every
// other part, the HUD and the game read one summary. It hands contacts to the damage,
// particles, audio and stability parts, and applies the selected behaviour preset to the
// vehicle's parts one physics step after each enable and each preset change.
//
// Two input layers: the _P fields are what the player (or the AI driver) asks, 0..1 except
// steering in -1..1; the _V fields are what the parts applied in the last step.
#include "engine/core/routine.h"
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_main_component.h"

class Motrel_TrailerController;

class Motrel_CarController : public Motrel_MainComponent {
  ENG_COMPONENT(Motrel_CarController)
 public:
  Motrel_CarController() = default;
  Motrel_CarController(const Motrel_CarController&) = default;

  bool canControl = true;
  bool externalControl = false;
  bool ineffectiveBehavior = false;  // behaviour presets leave this vehicle alone
  float engineRPM = 0;
  float minEngineRPM = 800;
  float maxEngineRPM = 8000;
  int currentGear = 0;
  float currentGearRatio = 1;
  float lastGearRatio = 1;
  float differentialRatio = 1;
  float speed = 0;  // km/h, signed forward speed of the body
  float wheelRPM2Speed = 0;
  float maximumSpeed = 0;
  float tractionWheelRPM2EngineRPM = 0;
  float targetWheelSpeedForCurrentGear = 0;
  float producedEngineTorque = 0, producedGearboxTorque = 0, producedDifferentialTorque = 0;
  int direction = 1;
  bool engineStarting = false, engineRunning = false;
  bool shiftingNow = false, NGearNow = false, reversingNow = false;
  float steerAngle = 0;
  float fuelInput_V = 0, throttleInput_V = 0, brakeInput_V = 0, steerInput_V = 0,
        handbrakeInput_V = 0, clutchInput_V = 0;
  float gearInput_V = 1;
  float nosInput_V = 0;
  float throttleInput_P = 0, brakeInput_P = 0, steerInput_P = 0, handbrakeInput_P = 0,
        clutchInput_P = 0, nosInput_P = 0;
  bool lowBeamLights = false, highBeamLights = false, indicatorsLeftLights = false,
       indicatorsRightLights = false, indicatorsAllLights = false;

  float physicalSpeed() const { return speed; }
  float absoluteSpeed() const { return speed < 0 ? -speed : speed; }  // km/h
  // Any axle touches the ground; false without an axle manager.
  bool IsGrounded();
  // The trailer hitched through the add-on hub's attacher, while it reports itself attached.
  Motrel_TrailerController* ConnectedTrailer();

  void SetCanControl(bool state) { canControl = state; }
  bool IsControllableByPlayer() const { return canControl && !externalControl; }

  // Switch the engine at once (no start delay); nothing without an engine.
  using Motrel_MainComponent::SetEngine;
  void StartEngine() { SetEngine(true); }
  void KillEngine() { SetEngine(false); }
  void SetEngine(bool state);

  // Called by a wheel whose tyre deflates or is inflated again.
  void OnWheelDeflated();
  void OnWheelInflated();

  int ExecutionOrder() const override { return MotrelOrder::Controller; }
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnCollisionStay(const eng::Collision& collision) override;
  void OnCollisionExit(const eng::Collision& collision) override;

 private:
  bool CarriesAI();
  void CheckBehavior();
  eng::Routine SetBehaviorNextStep();
  void ApplyBehavior();
  void Inputs_Player();
  void Inputs_Vehicle();
  void Drivetrain();
};
