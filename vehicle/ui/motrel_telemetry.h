#pragma once
// The telemetry panel: each frame the active player vehicle's first four wheels (rpm, torque,
// brake, suspension force, steer, slips, ground), its assists, speeds, rpm, final torque,
// gear, controllability and both input layers, as text.
#include <array>

#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;

class Motrel_Telemetry : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Telemetry)
 public:
  using Label = eng::Ref<eng::ui::Text>;
  struct WheelInfo {
    Label wheelName, RPM_Wheel, Torque_Wheel, Brake_Wheel, Force_Wheel, Angle_Wheel, Sideways_Wheel, Forward_Wheel,
        GroundHit_Wheel;
  };

  Motrel_Telemetry() = default;
  Motrel_Telemetry(const Motrel_Telemetry&) = default;

  eng::Transient<eng::Ref<Motrel_CarController>> carController;
  std::array<WheelInfo, 4> wheelInfos;
  Label ABS, ESP, TCS, wheelSpeed, physicalSpeed, engineRPM, gear, finalTorque, controllable, throttle_P, steer_P,
      brake_P, handbrake_P, clutch_P, throttle_V, steer_V, brake_V, handbrake_V, clutch_V;

  void Update() override;
};
