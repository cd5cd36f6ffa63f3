#pragma once
// The clutch: passes (1 - clutchInput) of the engine's torque on to the gearbox. 1 = pedal
// fully pressed (nothing passes), 0 = engaged. The automatic clutch stays pressed at or below
// engageRPM and while the car stands with no throttle; it also presses while the gearbox
// shifts and while the handbrake is pulled.
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_output.h"

class Motrel_Clutch : public Motrel_Component, public IMotrel_OutputReceiver {
  ENG_COMPONENT(Motrel_Clutch)
 public:
  Motrel_Clutch() = default;
  Motrel_Clutch(const Motrel_Clutch&) = default;

  bool overrideClutch = false;  // an outside writer sets the clutch; the input step is skipped
  float clutchInput = 1;        // smoothed value in use
  float clutchInputRaw = 1;     // target of the smoothing
  float clutchInertia = 0.125f; // the smoothing time is half of this
  bool automaticClutch = true;
  bool forceToPressClutch = false;
  bool pressClutchWhileShiftingGears = true;
  bool pressClutchWhileHandbraking = true;
  float engageRPM = 1000;
  float receivedTorqueAsNM = 0, producedTorqueAsNM = 0;
  Motrel_Output output;  // beside the torque it carries: the step writes both, then calls the event
  Motrel_Event_Output outputEvent;
  float velocity = 0;  // smoothing state

  // Listener of the engine's output event.
  void ReceiveOutput(Motrel_Output o) override {
    if (!overrideClutch) receivedTorqueAsNM = o.NM;
  }
  void OverrideInput(float v) { clutchInput = clutchInputRaw = v; }

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Clutch; }
  void FixedUpdate() override;
};
