#pragma once
// The in-car dashboard model: the steering wheel turns with the steer angle, the rpm and speed
// dials (and their labels) show engine rpm and speed, and the interior lights burn with the
// low beams.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/light.h"
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Visual_Dashboard : public Motrel_Component {
  ENG_COMPONENT(Motrel_Visual_Dashboard)
 public:
  enum class RotateAround { X = 0, Y = 1, Z = 2 };
  struct RPMDial {
    eng::Ref<eng::Transform> dial;
    float multiplier = 0.05f;
    RotateAround rotateAround = RotateAround::Z;
    eng::Quat dialOrgRotation{1, 0, 0, 0};
    bool captured = false;
    eng::Ref<eng::ui::Text> text;
    void Init();
    void Update(float value);
  };
  struct InteriorLight {
    eng::Ref<eng::Light> lightSource;
    float intensity = 1;
    eng::LightRenderMode renderMode = eng::LightRenderMode::Auto;
    void Update(bool on);
  };

  Motrel_Visual_Dashboard() = default;
  Motrel_Visual_Dashboard(const Motrel_Visual_Dashboard&) = default;

  eng::Ref<eng::Transform> steeringWheel;
  eng::Quat orgSteeringWheelRot{1, 0, 0, 0};
  RotateAround steeringWheelRotateAround = RotateAround::Z;
  float steeringAngleMultiplier = 3;
  float steeringAngleSmoother = 5;
  RPMDial rPMDial, speedDial;
  std::vector<InteriorLight> interiorLights;

  void Awake() override;
  void Update() override;
};
