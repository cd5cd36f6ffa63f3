#pragma once
// A wheel of the vehicle on top of the physics wheel on the same object, as far as the hub
// and the behaviour presets use it. The drivetrain completes this class (torques, slips,
// ground, alignment, Reload).
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Axle;

class Motrel_WheelCollider : public Motrel_Component {
 public:
  // The physics wheel on the same object, cached on first use.
  eng::WheelCollider* WheelCollider() {
    if (!*_wheelCollider) *_wheelCollider = GetComponent<eng::WheelCollider>();
    return _wheelCollider->get();
  }

  eng::Ref<Motrel_Axle> connectedAxle;
  float wheelSlipAmountSideways = 0, wheelSlipAmountForward = 0;
  bool driftMode = false;
  bool stableFrictionCurves = false;
  eng::WheelFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;
  eng::WheelFrictionCurve forwardFrictionCurve_Def, sidewaysFrictionCurve_Def;

  // A curve with these values and stiffness 0 becomes both the curve in use and the default
  // one (the wheel sets the stiffness again every step).
  void SetFrictionCurvesForward(float extremumSlip, float extremumValue, float asymptoteSlip,
                                float asymptoteValue) {
    forwardFrictionCurve = MakeCurve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
    forwardFrictionCurve_Def = forwardFrictionCurve;
  }
  void SetFrictionCurvesSideways(float extremumSlip, float extremumValue, float asymptoteSlip,
                                 float asymptoteValue) {
    sidewaysFrictionCurve = MakeCurve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
    sidewaysFrictionCurve_Def = sidewaysFrictionCurve;
  }
  int ExecutionOrder() const override { return MotrelOrder::Wheel; }

 protected:
  static eng::WheelFrictionCurve MakeCurve(float es, float ev, float as, float av) {
    eng::WheelFrictionCurve c;
    c.extremumSlip = es;
    c.extremumValue = ev;
    c.asymptoteSlip = as;
    c.asymptoteValue = av;
    c.stiffness = 0;
    return c;
  }
  eng::Transient<eng::Ref<eng::WheelCollider>> _wheelCollider;
};
