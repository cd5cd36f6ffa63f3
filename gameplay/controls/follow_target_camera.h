#pragma once
// The follow camera: trails its target each physics step (position and heading, with the
// swing added by swiping), and eases back to its rest angles 1 s after the last swipe.
// CameraSwipeZone is the UI area whose pointer events swing it. Without a target it does
// nothing.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"

class FollowTargetCamera : public eng::Component {
  ENG_COMPONENT(FollowTargetCamera)

  static constexpr float kRestPitch = -10;

  FollowTargetCamera() = default;
  FollowTargetCamera(const FollowTargetCamera&) = default;

  eng::Ref<eng::Transform> Target;
  float PositionFollowForce = 5;
  float RotationFollowForce = 5;
  float swipeSensitivity = 2;
  float minPitch = -20;
  float maxPitch = 60;
  float returnSpeed = 2;
  float returnDelay = 1;
  float cameraYaw = 0;
  float cameraPitch = 20;  // -10 once started
  bool isDraggingSwipe = false;
  float lastDragTime = 0;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  void StartSwipe(eng::Vec2 startPos);
  void StopSwipe();
  void UpdateSwipe(eng::Vec2 delta);
};

class CameraSwipeZone : public eng::Component,
                        public eng::ui::IPointerDownHandler,
                        public eng::ui::IPointerUpHandler,
                        public eng::ui::IDragHandler {
  ENG_COMPONENT(CameraSwipeZone)

  eng::Ref<FollowTargetCamera> cameraScript;

  void OnPointerDown(eng::ui::PointerEventData& e) override;
  void OnPointerUp(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
};
