#pragma once
// One axle with a left and a right wheel, as far as the hub reads and the behaviour presets
// write it. The drivetrain completes this class (steering, brakes, anti-roll, Reload).
#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;

class Motrel_Axle : public Motrel_Component {
 public:
  eng::Ref<Motrel_WheelCollider> leftWheelCollider;
  eng::Ref<Motrel_WheelCollider> rightWheelCollider;
  float antirollForce = 500;
  bool isPower = false, isSteer = false, isBrake = false, isHandbrake = false;
  float throttleInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0;
  float steerAngle = 0;  // degrees
  float steerSpeed = 1;
  bool isGrounded = false;
  int ExecutionOrder() const override { return MotrelOrder::Axle; }
};
