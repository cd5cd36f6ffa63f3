/*
 * Keeps two swing angles and blends the camera towards its target with them. Swipe events from the
 * zone change the angles, Update eases them back to rest, and FixedUpdate turns them into a
 * position and rotation. The angles and lastDragTime are the state these steps share.
 */
#include "gameplay/controls/follow_target_camera.h"

#include <algorithm>

#include "engine/core/time.h"

void FollowTargetCamera::Start() {
  cameraYaw = 0;
  cameraPitch = kRestPitch;
}

void FollowTargetCamera::FixedUpdate() {
  eng::Transform* target = Target.get();
  if (!target) return;
  eng::Vec3 flat = target->forward();
  flat.y = 0;
  // A target pointing straight up or down has no heading: look along the world's forward.
  flat = glm::dot(flat, flat) < 0.0001f ? eng::vec3::forward : glm::normalize(flat);
  // The order matters: the target's heading first, then yaw about the up axis, then pitch about
  // the already turned sideways axis.
  const eng::Quat desired = eng::LookRotation(flat) * eng::AngleAxis(cameraYaw, eng::vec3::up) *
                            eng::AngleAxis(cameraPitch, eng::Vec3{1, 0, 0});
  const float dt = eng::Time::fixedDeltaTime();
  eng::Transform& t = transform();
  // With a force of 5 and a step of 0.02 s the camera covers 0.1 of the remaining distance. The
  // clamp stops a large force or step from overshooting.
  t.SetPosition(glm::mix(t.position(), target->position(), std::clamp(PositionFollowForce * dt, 0.0f, 1.0f)));
  t.SetRotation(eng::Slerp(t.rotation(), desired, RotationFollowForce * dt));
}

void FollowTargetCamera::Update() {
  if (!Target || isDraggingSwipe) return;
  // The delay counts from the last drag movement, not from the release, so a pointer held still
  // past the delay lets the easing begin as soon as it lifts.
  if (static_cast<float>(eng::Time::time()) - lastDragTime <= returnDelay) return;
  const float k = std::clamp(eng::Time::deltaTime() * returnSpeed, 0.0f, 1.0f);
  cameraYaw += (0 - cameraYaw) * k;
  cameraPitch += (kRestPitch - cameraPitch) * k;
}

void FollowTargetCamera::StartSwipe(eng::Vec2) { isDraggingSwipe = true; }

void FollowTargetCamera::StopSwipe() { isDraggingSwipe = false; }

void FollowTargetCamera::UpdateSwipe(eng::Vec2 delta) {
  const float dt = eng::Time::deltaTime();
  cameraYaw += swipeSensitivity * delta.x * dt;
  // A positive delta.y lowers the pitch. Yaw has no limit, while pitch stays within minPitch and
  // maxPitch.
  cameraPitch = std::clamp(cameraPitch - swipeSensitivity * delta.y * dt, minPitch, maxPitch);
  lastDragTime = static_cast<float>(eng::Time::time());
}

void CameraSwipeZone::OnPointerDown(eng::ui::PointerEventData& e) {
  if (cameraScript) cameraScript->StartSwipe(e.position);
}

void CameraSwipeZone::OnPointerUp(eng::ui::PointerEventData&) {
  if (cameraScript) cameraScript->StopSwipe();
}

void CameraSwipeZone::OnDrag(eng::ui::PointerEventData& e) {
  if (cameraScript) cameraScript->UpdateSwipe(e.delta);
}
