#pragma once
// The clutch, as far as the car controller reads it (1 = fully pressed, 0 = engaged). The
// drivetrain completes this class.
#include "vehicle/core/motrel_component.h"

class Motrel_Clutch : public Motrel_Component {
 public:
  float clutchInput = 1;
  float producedTorqueAsNM = 0;
  int ExecutionOrder() const override { return MotrelOrder::Clutch; }
};
