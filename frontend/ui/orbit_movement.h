#pragma once
// The showroom's orbit camera: it circles its target at a fixed distance, turned by drags on
// the on-foot controls' touch field, and after autoRotateDelay seconds without a drag it
// turns by itself while its pitch eases to autoRotationXAxis. Velocities ease to rest.
//
// The pitch is read from the orientation as -180..180, so a camera placed looking up (a
// negative pitch) starts from that pitch rather than from near 360.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class OrbitMovement : public eng::Component {
  ENG_COMPONENT(OrbitMovement)

  static OrbitMovement* instance() { return instance_->get(); }

  static constexpr float kDragEpsilon = 0.001f;
  static constexpr float kDragScale = 0.02f;

  eng::Ref<eng::Transform> target;
  float distance = 5;
  float xSpeed = 120;
  float ySpeed = 120;
  float yMinLimit = -20;
  float yMaxLimit = 80;
  float smoothTime = 2;
  float rotationYAxis = 0;
  float rotationXAxis = 0;
  float velocityX = 0;
  float velocityY = 0;
  float xpos = 0;
  float ypos = 0;
  float lastInputTime = 0;
  float autoRotateDelay = 3;
  float autoRotateSpeed = 5;
  float autoRotationXAxis = 10;
  float autoRotationLerpSpeed = 1.5f;

  void OnEnable() override;
  void OnDestroy() override;
  void Start() override;
  void LateUpdate() override;

  float GetX() const { return velocityX; }

 private:
  static eng::Static<eng::Ref<OrbitMovement>> instance_;
};

inline eng::Static<eng::Ref<OrbitMovement>> OrbitMovement::instance_;
