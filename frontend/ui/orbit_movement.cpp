/*
 * Keeps the orbit as two angles and two velocities and rebuilds the camera's pose from them in
 * LateUpdate. A drag or the idle turn feeds the velocities, these move the angles, the pitch is
 * clamped, and the pose is set around the target before the velocities are damped.
 */
#include "frontend/ui/orbit_movement.h"

#include <algorithm>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/controls/fixed_touch_field.h"

void OrbitMovement::OnEnable() { *instance_ = this; }

void OrbitMovement::OnDestroy() {
  // Cleared only by its current holder, so destroying an older camera does not drop a newer one.
  if (instance() == this) *instance_ = nullptr;
}

void OrbitMovement::Start() {
  const eng::Vec3 e = eng::ToEuler(transform().rotation());
  rotationYAxis = e.y;
  rotationXAxis = e.x > 180 ? e.x - 360 : e.x;
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetFreezeRotation(true);
}

void OrbitMovement::LateUpdate() {
  if (!target) return;
  const float dt = eng::Time::deltaTime();
  const FixedTouchField* field = FixedTouchField::instance();
  const eng::Vec2 d = field ? field->TouchDist : eng::Vec2(0);
  if (field && glm::dot(d, d) > kDragEpsilon) {
    // Velocities are degrees per frame: at the default speed a drag of 5 adds 120 * 5 * 0.02 = 12.
    velocityX += xSpeed * d.x * kDragScale;
    velocityY += ySpeed * d.y * kDragScale;
    lastInputTime = static_cast<float>(eng::Time::time());
  } else if (static_cast<float>(eng::Time::time()) - lastInputTime > autoRotateDelay) {
    velocityX += autoRotateSpeed * dt;
    rotationXAxis += (autoRotationXAxis - rotationXAxis) * std::clamp(dt * autoRotationLerpSpeed, 0.0f, 1.0f);
  }
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  if (rotationXAxis < -360) rotationXAxis += 360;
  if (rotationXAxis > 360) rotationXAxis -= 360;
  rotationXAxis = std::clamp(rotationXAxis, yMinLimit, yMaxLimit);

  const eng::Quat rotation = eng::FromEuler(rotationXAxis, rotationYAxis, 0);
  transform().SetRotation(rotation);
  transform().SetPosition(rotation * eng::Vec3(xpos, ypos, -distance) + target->position());

  // With smoothTime 2 a 0.02 s frame removes 4 % of the velocity; the upper clamp stops a long
  // frame from reversing it.
  const float ease = std::clamp(dt * smoothTime, 0.0f, 1.0f);
  velocityX += (0 - velocityX) * ease;
  velocityY += (0 - velocityY) * ease;
}
