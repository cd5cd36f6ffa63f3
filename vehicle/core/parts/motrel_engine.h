#pragma once
// The vehicle's engine, as far as the car controller and the facade read and write it. The
// drivetrain completes this class (ENG_COMPONENT, rpm and torque steps, Reload).
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_output.h"

class Motrel_Engine : public Motrel_Component {
 public:
  bool engineRunning = true;
  bool engineStarting = false;
  float engineRPM = 0;
  float minEngineRPM = 750;
  float maxEngineRPM = 7000;
  float fuelInput = 0;  // 0..1: throttle plus idle demand
  float producedTorqueAsNM = 0;
  // The delayed start (the car controller's own switch is immediate).
  virtual void StartEngine() = 0;
  int ExecutionOrder() const override { return MotrelOrder::Engine; }
};
