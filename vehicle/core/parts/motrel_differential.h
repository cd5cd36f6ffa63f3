#pragma once
// A differential, as far as the car controller and the behaviour presets use it. The
// drivetrain completes this class.
#include "vehicle/core/motrel_component.h"

class Motrel_Axle;

class Motrel_Differential : public Motrel_Component {
 public:
  enum class DifferentialType { Open = 0, Limited = 1, FullLocked = 2, Direct = 3 };

  DifferentialType differentialType = DifferentialType::Limited;
  float finalDriveRatio = 3.73f;
  float producedTorqueAsNM = 0;
  eng::Ref<Motrel_Axle> connectedAxle;
  int ExecutionOrder() const override { return MotrelOrder::Differential; }
};
