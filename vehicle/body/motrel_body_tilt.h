#pragma once
// Visual body tilt. The tilt targets (the visible body parts) hang under the child
// "TiltRoot", which pitches with the body's turn about its side axis (within half of
// maxTiltAngle) and rolls with its yaw rate (within maxTiltAngle), the other way when
// reversing. At start the colliders on the targets move to copies under this part, so the
// physics shape stays with the body; detachable parts are held to the tilt root.
#include <vector>

#include "engine/core/math.h"
#include "vehicle/core/motrel_component.h"

class Motrel_BodyTilt : public Motrel_Component {
  ENG_COMPONENT(Motrel_BodyTilt)
 public:
  Motrel_BodyTilt() = default;
  Motrel_BodyTilt(const Motrel_BodyTilt&) = default;

  std::vector<eng::Ref<eng::Transform>> tiltTargets;
  float maxTiltAngle = 7;
  float forwardTiltMultiplier = 5;
  float sidewaysTiltMultiplier = 5;
  float tiltSmoothSpeed = 5;
  eng::Vec3 _currentTiltEuler{0};  // pitch in x, roll in z
  eng::Transient<eng::Ref<eng::Transform>> _tiltRootInstance;

  // The child "TiltRoot", created on first use at the local origin (identity, unit scale).
  eng::Transform& tiltRoot();

  void Start() override;
  void Update() override;

 private:
  void MoveCollidersOut();
  void SetLayers();
};
