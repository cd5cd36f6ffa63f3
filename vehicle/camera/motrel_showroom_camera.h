#pragma once
// Stand-alone orbit cameras of the garage scenes: the showroom camera circles its target on
// its own and by drag; the car-selection camera circles at a fixed pitch.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"
#include "vehicle/core/motrel_component.h"

class Motrel_ShowroomCamera : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_ShowroomCamera)
 public:
  Motrel_ShowroomCamera() = default;
  Motrel_ShowroomCamera(const Motrel_ShowroomCamera&) = default;

  eng::Ref<eng::Transform> target;
  float distance = 8;
  bool orbitingNow = true;  // turns by itself
  float orbitSpeed = 5;     // degrees per second while orbiting by itself
  bool smooth = true;       // ease toward the pose (real time) instead of jumping
  float minY = 5, maxY = 35;
  bool draggingNow = false;  // recorded only
  float dragSpeed = 10;
  float orbitX = 0, orbitY = 0;  // degrees

  void SetDrag(bool state) { draggingNow = state; }
  void ToggleAutoRotation(bool state) { orbitingNow = state; }
  void OnDrag(const eng::ui::PointerEventData& data);

  void Update() override;
  void LateUpdate() override;
};

class Motrel_CameraCarSelection : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_CameraCarSelection)
 public:
  Motrel_CameraCarSelection() = default;
  Motrel_CameraCarSelection(const Motrel_CameraCarSelection&) = default;

  eng::Ref<eng::Transform> target;
  float distance = 5;
  float speed = 25;
  float angle = 10;  // pitch in degrees
  float x = 0, y = 0;

  void OnEnable() override;
  void LateUpdate() override;
};
