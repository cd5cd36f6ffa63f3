#pragma once
// A differential: multiplies the gearbox's torque by the final drive and splits it between the
// left and right wheel of its axle. The faster wheel gets less: an Open differential biases by
// the whole speed difference, a Limited one removes limitedSlipRatio percent of that bias,
// FullLocked and Direct split evenly.
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_output.h"

class Motrel_Axle;

class Motrel_Differential : public Motrel_Component, public IMotrel_OutputReceiver {
  ENG_COMPONENT(Motrel_Differential)
 public:
  Motrel_Differential() = default;
  Motrel_Differential(const Motrel_Differential&) = default;

  enum class DifferentialType { Open = 0, Limited = 1, FullLocked = 2, Direct = 3 };

  bool overrideDifferential = false;  // an outside writer sets the outputs
  DifferentialType differentialType = DifferentialType::Limited;
  float limitedSlipRatio = 80;  // percent
  float finalDriveRatio = 3.73f;
  float receivedTorqueAsNM = 0, producedTorqueAsNM = 0;
  float leftWheelRPM = 0, rightWheelRPM = 0;
  float wheelSlipRatio = 0;
  float leftWheelSlipRatio = 0, rightWheelSlipRatio = 0;
  float outputLeft = 0, outputRight = 0;
  eng::Ref<Motrel_Axle> connectedAxle;

  // Listener of the gearbox's output event.
  void ReceiveOutput(Motrel_Output o) override {
    if (!overrideDifferential) receivedTorqueAsNM = o.NM;
  }
  // An outside writer's outputs, handed to the axle at once.
  void OverrideDifferential(float left, float right);

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Differential; }
  void FixedUpdate() override;

 private:
  void Deliver();
};
