/*
 * Places two orbit cameras around a target: a yaw and a pitch become a rotation, and the camera
 * sits distance behind the target along it, so the target stays centred. Drags change only the
 * showroom camera's angles; LateUpdate limits the pitch and then builds the pose from both.
 */
#include "vehicle/camera/motrel_showroom_camera.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "vehicle/input/motrel_input_manager.h"

// --- showroom camera ---

void Motrel_ShowroomCamera::OnDrag(const eng::ui::PointerEventData& data) {
  // With the default dragSpeed of 10, a drag of 50 units turns the orbit by 50 * 10 * 0.02 = 10
  // degrees.
  orbitX += data.delta.x * dragSpeed * 0.02f;
  orbitY -= data.delta.y * dragSpeed * 0.02f;
}

void Motrel_ShowroomCamera::Update() { Motrel_InputManager::Instance(); }

void Motrel_ShowroomCamera::LateUpdate() {
  if (!target) {
    eng::Log::Warning("Camera target not found!");
    SetEnabled(false);
    return;
  }
  const float udt = eng::Time::unscaledDeltaTime();
  if (orbitingNow) orbitX += eng::Time::deltaTime() * orbitSpeed;
  if (orbitY < -360) orbitY += 360;
  if (orbitY > 360) orbitY -= 360;
  // OnDrag adds to the pitch without a limit, so it has to be bounded here, before the pose is
  // built.
  orbitY = eng::Clamp(orbitY, minY, maxY);

  const eng::Quat r = eng::FromEuler(orbitY, orbitX, 0);
  const eng::Vec3 p = target->position() + r * eng::Vec3(0, 0, -distance);
  eng::Transform& t = transform();
  if (smooth) {
    // A frame of 0.02 s covers 0.02 * 10 = 20 percent of the remaining gap.
    t.SetRotation(eng::Slerp(t.rotation(), r, udt * 10.0f));
    t.SetPosition(eng::Lerp(t.position(), p, eng::Clamp01(udt * 10.0f)));
  } else {
    t.SetPositionAndRotation(p, r);
  }
}

// --- car-selection camera ---

void Motrel_CameraCarSelection::OnEnable() {
  if (!target) return;
  eng::Transform& t = transform();
  t.SetPosition(target->position());
  t.Translate(eng::vec3::forward * distance, eng::Space::Self);
  t.Translate(eng::vec3::right * (distance / 2), eng::Space::Self);
  t.LookAt(*target);
  const eng::Vec3 e = t.eulerAngles();
  // Euler y is the yaw and x the pitch, hence the crossing. LateUpdate continues from this yaw but
  // replaces the pitch with angle.
  x = e.y;
  y = e.x;
}

void Motrel_CameraCarSelection::LateUpdate() {
  if (!target) return;
  x += speed * 0.5f * eng::Time::deltaTime();
  y = angle;
  const eng::Quat r = eng::FromEuler(angle, x, 0);
  transform().SetPositionAndRotation(target->position() + r * eng::Vec3(0, 0, -distance), r);
}
