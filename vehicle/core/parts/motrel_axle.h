#pragma once
// One axle with a left and a right wheel. Each frame it copies the player's inputs; each
// physics step it turns them into a rate-limited steering angle (150°/s at steerSpeed 1), brake
// and handbrake torque, links the wheels with an anti-roll bar and hands the differential's
// drive torque to its wheels. In Automatic_DNRP with the selector at P the axle brakes with
// full torque whatever the pedal.
#include "engine/core/component.h"
#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;

class Motrel_Axle : public Motrel_Component {
  ENG_COMPONENT(Motrel_Axle)
 public:
  Motrel_Axle() = default;
  Motrel_Axle(const Motrel_Axle&) = default;

  // Read every frame and step first; the template's set-up (the wheel models) last.
  eng::Ref<Motrel_WheelCollider> leftWheelCollider;
  eng::Ref<Motrel_WheelCollider> rightWheelCollider;
  float antirollForce = 500;
  bool isPower = false, isSteer = false, isBrake = false, isHandbrake = false;
  float powerMultiplier = 1, steerMultiplier = 1, brakeMultiplier = 1, handbrakeMultiplier = 1;
  float throttleInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0;
  float steerAngle = 0;  // degrees
  float steerSpeed = 1;
  bool isGrounded = false;
  float maxBrakeTorque = 5000;
  float maxSteerAngle = 40;
  float tractionHelpedSidewaysStiffness = 1;  // written by the traction assist
  float producedMotorTorqueNM_Left = 0, producedMotorTorqueNM_Right = 0;
  float producedBrakeTorqueNM = 0, producedHandbrakeTorqueNM = 0;
  eng::Ref<eng::Transform> leftWheelModel, rightWheelModel;  // template set-up

  // Drive torque from the differential, applied in the next step of this axle.
  void ReceiveOutput(float left, float right) {
    producedMotorTorqueNM_Left = left;
    producedMotorTorqueNM_Right = right;
  }

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Axle; }
  void Update() override;
  void FixedUpdate() override;

 private:
  bool ParkHolds();
  void AntiRoll();
};
