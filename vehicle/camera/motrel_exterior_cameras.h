#pragma once
// The add-on that knows the vehicle's hood and wheel camera mounts: the first of each among
// its children (inactive ones included), looked up on first use and kept.
#include "engine/core/object.h"
#include "vehicle/camera/motrel_camera_mounts.h"
#include "vehicle/core/motrel_component.h"

class Motrel_ExteriorCameras : public Motrel_Component {
  ENG_COMPONENT(Motrel_ExteriorCameras)
 public:
  Motrel_ExteriorCameras() = default;
  Motrel_ExteriorCameras(const Motrel_ExteriorCameras&) = default;

  Motrel_HoodCamera* HoodCamera();
  Motrel_WheelCamera* WheelCamera();

 private:
  eng::Transient<eng::Ref<Motrel_HoodCamera>> _hoodCamera;
  eng::Transient<eng::Ref<Motrel_WheelCamera>> _wheelCamera;
};
