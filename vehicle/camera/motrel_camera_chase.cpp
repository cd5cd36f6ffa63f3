// The vehicle camera's chase placements (TPS1, TPS2, TRUCKTRAILER) and what they share:
// orbit input and its return, occlusion, auto-focus, the acceleration offset, tilt and shake.
#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_trailer_controller.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {

// Places the camera rig behind the vehicle for the chase views and supplies the values those
// placements read. Inputs and OnDrag feed the orbit angles, OrbitReset seeds them and returns them
// to zero, and the placements take an exact 0 as no orbit. AccelerationEstimate and
// AccelerationPoint turn speed changes into a lagging point whose offset from the vehicle shifts
// and pitches the view, while Focus eases the distance and height. TPSLastRotation carries the
// chase rotation between frames, without the pitch, tilt and shake added for display.
constexpr float kEps = eng::Epsilon;
constexpr float kOrbitResetDelay = 2;

// Smooth follow of angle a toward b along the shorter way round.
float FollowAngle(float a, float b, float& velocity, float time, float dt) {
  // The target is rebuilt within half a turn of a: from 350 toward 10 the difference is 20, so the
  // damper heads for 370 instead of sweeping back through 180.
  return eng::SmoothDamp(a, a + eng::DeltaAngle(a, b), velocity, time, eng::Infinity, dt);
}

// A yaw seed that never reads as "orbit at rest" (an exact 0 would be taken for no orbit).
float OrbitSeed(float yaw) { return std::fabs(yaw) < kEps ? 360.0f : yaw; }

eng::Vec3 LocalVelocity(Motrel_CarController& v) {
  eng::Rigidbody* rb = v.Rigid();
  return rb ? v.transform().InverseTransformDirection(rb->velocity()) : eng::vec3::zero;
}

}  // namespace

// --- orbit ---

void Motrel_Camera::Inputs() {
  // Without a manager the inputs fetched last stay in use.
  if (Motrel_InputManager* manager = Motrel_InputManager::Instance()) *inputs = manager->GetInputs();
  if (!useOrbitOnlyHolding && *inputs) {
    orbitX += (*inputs)->mouseInput.x;
    orbitY -= (*inputs)->mouseInput.y;
  }
  orbitY = eng::Clamp(orbitY, minOrbitY, maxOrbitY);
  // The clamp makes a long frame land on the target instead of overshooting it.
  const float k = eng::Clamp01(eng::Time::deltaTime() * orbitSmooth);
  orbitX_Smoothed += (orbitX - orbitX_Smoothed) * k;
  orbitY_Smoothed += (orbitY - orbitY_Smoothed) * k;
}

void Motrel_Camera::OnDrag(const eng::ui::PointerEventData& data) {
  if (!useOrbitOnlyHolding) return;
  orbitX += data.delta.x * orbitXSpeed / 1000.0f;
  orbitY = eng::Clamp(orbitY - data.delta.y * orbitYSpeed / 1000.0f, minOrbitY, maxOrbitY);
  const float k = eng::Clamp01(eng::Time::deltaTime() * orbitSmooth);
  orbitX_Smoothed += (orbitX - orbitX_Smoothed) * k;
  orbitY_Smoothed += (orbitY - orbitY_Smoothed) * k;
  orbitResetTimer = kOrbitResetDelay;
}

// Compares the orbit with the values of the last call, so input from either source restarts the
// delay. Once the delay has run out and the vehicle moves at 10 or faster, both angles drop to 0
// and the smoothed ones ease after them.
void Motrel_Camera::OrbitReset() {
  const float dt = eng::Time::deltaTime();
  if (std::fabs(orbitX - oldOrbitX) > kEps) {
    const bool chase = cameraMode == CameraMode::TPS || cameraMode == CameraMode::TRUCKTRAILER;
    if (chase && std::fabs(oldOrbitX) < kEps && std::fabs(orbitX) > kEps) {
      // An orbit from rest starts where the camera looks now. TPS1 with the yaw locked to
      // the vehicle adds the orbit to the vehicle's yaw, so it starts from the offset.
      float yaw = transform().eulerAngles().y;
      // With the vehicle at 90 and the camera at 120 the seed is 30, and TPS1 adds it to 90 again,
      // so the view does not jump. The other chase modes use the orbit as a world yaw and need the
      // camera's yaw itself.
      if (cameraMode == CameraMode::TPS && tPSMode == TPSMode::TPS1 && TPSLockY)
        yaw = eng::DeltaAngle(Vehicle()->transform().eulerAngles().y, yaw);
      // The smoothed value is set too, or the view would swing in from the old orbit.
      orbitX = orbitX_Smoothed = OrbitSeed(yaw);
    }
    oldOrbitX = orbitX;
    orbitResetTimer = kOrbitResetDelay;
  }
  if (std::fabs(orbitY - oldOrbitY) > kEps) {
    oldOrbitY = orbitY;
    // A change in Y skips the countdown branch, so dt is taken off here. After a change in X alone
    // the branch below does it, and both ways the timer ends at 2 - dt.
    orbitResetTimer = kOrbitResetDelay - dt;
  } else if (orbitResetTimer > 0) {
    orbitResetTimer -= dt;
  }
  orbitResetTimer = eng::Clamp(orbitResetTimer, 0.0f, kOrbitResetDelay);
  if (orbitReset && Vehicle()->absoluteSpeed() >= 10 && orbitResetTimer == 0) orbitX = orbitY = 0;
}

// --- chase placements ---

bool Motrel_Camera::FreeFalling() const {
  // During the first second of game time an airborne vehicle does not count as falling.
  return TPSFreeFall && eng::Time::time() > 1.0 && !Vehicle()->IsGrounded();
}

// Returns true only on the call that switches the mode; the caller then leaves the rig as it is,
// and the trailer placement takes over when the new mode is next run.
bool Motrel_Camera::TrailerHandOver() {
  Motrel_TrailerController* trailer = Vehicle()->ConnectedTrailer();
  if (trailer && trailer->gameObject().activeInHierarchy() && cameraMode != CameraMode::TRUCKTRAILER) {
    cameraMode = CameraMode::TRUCKTRAILER;
    return true;
  }
  return false;
}

void Motrel_Camera::PivotToRest() {
  if (!pivot) return;
  // At a frame time of 0.02 s this covers a fifth of the remaining way.
  const float k = eng::Clamp01(eng::Time::deltaTime() * 10.0f);
  eng::Transform& p = pivot->transform();
  p.SetLocalPosition(eng::Lerp(p.localPosition(), eng::vec3::zero, k));
  p.SetLocalRotation(eng::Slerp(p.localRotation(), eng::QuatIdentity(), k));
}

void Motrel_Camera::TPS1() {
  if (TrailerHandOver()) return;
  Motrel_CarController& v = *Vehicle();
  eng::Transform& rig = transform();
  const float dt = eng::Time::deltaTime();

  // Starts from the stored chase rotation, because the rig still shows last frame's pitch, tilt
  // and shake; following from that would add them up frame after frame.
  rig.SetRotation(TPSLastRotation);
  direction = v.direction;

  const float r = lookBackNow ? 1.0f : TPSRotationDamping;
  const bool behind = lookBackNow || (TPSAutoReverse && direction != 1);
  const float yawOffset = behind ? 180.0f : 0.0f;
  // The smooth time is 1 - d: a damping of 0.7 gives 0.3 s and looking back gives 0. In free fall
  // it becomes 11 s, so the view hardly follows a tumbling vehicle, even while looking back.
  const float d = FreeFalling() ? -10.0f : r;
  const float T = 1.0f - d;

  const eng::Vec3 rigE = rig.eulerAngles();
  const eng::Vec3 vehE = v.transform().eulerAngles();
  float x = 0, y = 0, z = 0;
  // Seen facing backwards, the vehicle's nose-up is nose-down, so the pitch changes sign.
  if (TPSLockX) x = FollowAngle(rigE.x, behind ? -vehE.x : vehE.x, xVelocity, T, dt);
  // Kept as a lambda so that yVelocity is advanced by at most one follow per frame, either this
  // one or the orbit's.
  auto lockedYaw = [&] { return TPSLockY ? FollowAngle(rigE.y, vehE.y + yawOffset, yVelocity, T, dt) : 0.0f; };
  if (!useOrbitInTPSCameraMode) {
    y = lockedYaw();
  } else {
    // The raw angle decides whether an orbit is on and the smoothed one supplies the value. An
    // orbit pitch replaces the followed pitch.
    if (orbitY != 0) x = orbitY_Smoothed;
    if (orbitX == 0)
      y = lockedYaw();
    else
      y = FollowAngle(rigE.y, TPSLockY ? vehE.y + orbitX_Smoothed : orbitX_Smoothed, yVelocity, 0.025f, dt);
  }
  if (TPSLockZ) z = FollowAngle(rigE.z, vehE.z, zVelocity, T, dt);
  // Leaves before the position and TPSLastRotation are written, so the next frame starts from the
  // last valid rotation.
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return;

  const eng::Vec3 P = GetPlayerPosition();
  const eng::Quat Q = GetPlayerRotation();
  const eng::Quat rot = eng::FromEuler(x, y, z);
  rig.SetRotation(rot);
  // The distance runs along the view, the offset turns with the player rotation and the height is
  // along world up.
  eng::Vec3 position = P + (rot * eng::vec3::forward) * -TPSDistance + Q * TPSOffset + eng::vec3::up * TPSHeight;

  float pitch = 0;
  if (TPSDynamic && *TPSAccelerationPoint) {
    const eng::Vec3 A = (*TPSAccelerationPoint)->position();
    const float step = eng::Time::fixedDeltaTime();
    // With a fixed step of 0.02 s the factor is 1, so the camera shifts by the whole offset of the
    // point. A point 0.2 behind the vehicle also pitches the view by -0.2 * 0.02 * 500 = -2
    // degrees.
    position -= (P - A) * step * 50.0f;
    pitch = v.transform().InverseTransformDirection(A - P).z * step * 500.0f;
  }
  rig.SetPosition(position);

  PivotToRest();
  // With limits of 40 and 60, a speed of 180 gives 50; from 360 on the maximum holds.
  targetFieldOfView = TPSMinimumFOV + (TPSMaximumFOV - TPSMinimumFOV) * std::min(v.absoluteSpeed() / 360.0f, 1.0f);

  const float c = eng::Clamp(LocalVelocity(v).x, -1.0f, 1.0f);
  // Multiplying by the absolute value squares the sideways speed but keeps its sign: 0.5 counts as
  // 0.25 and -0.5 as -0.25, so small slips barely tilt the view.
  TPSTiltAngle = TPSTiltMultiplier * TPSTiltMaximum * c * std::fabs(c) / 250.0f;

  // Must follow the placement, since the ray ends at the rig's current position. A zero vector
  // means the way is clear.
  if (useOcclusion) {
    occluded = OccludeRay(P);
    if (occluded != eng::vec3::zero) rig.SetPosition(occluded);
  }

  // Stored before pitch, tilt and shake go on, which keeps them out of the next frame's start.
  TPSLastRotation = rig.rotation();
  rig.SetRotation(rig.rotation() * eng::FromEuler(pitch + TPSPitch, 0, TPSYaw + TPSTiltAngle));
  if (TPSShake) Shake();
}

void Motrel_Camera::TPS2() {
  if (TrailerHandOver()) return;
  TPS2Chase(true, GetPlayerPosition());
}

void Motrel_Camera::TruckTrailer() {
  Motrel_CarController* v = Vehicle();
  Motrel_TrailerController* trailer = v->ConnectedTrailer();
  if (!trailer) {
    SetTarget(v);
    cameraMode = CameraMode::TPS;
    return;
  }
  // Circles the midpoint between truck and trailer, so both stay in view, and leaves the drift
  // look off.
  TPS2Chase(false, (v->transform().position() + trailer->CenterPosition()) * 0.5f);
}

// Builds one look direction and slerps the rig toward it, where TPS1 damps each axis by itself.
// The camera is placed around center, but occlusion is still traced from the player position.
void Motrel_Camera::TPS2Chase(bool driftLook, const eng::Vec3& center) {
  Motrel_CarController& v = *Vehicle();
  eng::Transform& rig = transform();
  const eng::Transform& vt = v.transform();
  const float dt = eng::Time::deltaTime();
  rig.SetRotation(TPSLastRotation);
  direction = v.direction;

  float s = TPSAutoReverse ? static_cast<float>(direction) : 1.0f;
  // Looking back flips the sign, so with auto-reverse and a direction of -1 the view turns to the
  // front again; in TPS1 it would stay behind.
  if (lookBackNow) s = -s;
  eng::Vec3 look = vt.forward() * s;

  if (driftLook) {
    bool drifting = false;
    for (Motrel_WheelCollider* w : v.AllWheelColliders()) drifting = drifting || (w && w->driftMode);
    if (drifting) {
      eng::Vec3 local = LocalVelocity(v);
      // Vertical speed is dropped so that bumps do not tip the look direction.
      local.y = 0;
      const eng::Vec3 h = vt.TransformDirection(local);
      // As look still equals the signed forward vector, this adds the velocity scaled by speed: at
      // 50 half of it, from 100 on all of it.
      look = look + ((h + vt.forward() * s) - look) * eng::Clamp01(v.absoluteSpeed() / 100.0f);
    }
  }
  // The velocity can cancel the forward vector, and LookRotation needs a direction.
  if (eng::SqrMagnitude(look) < 1e-8f) look = vt.forward() * s;

  const eng::Vec3 lookE = eng::ToEuler(eng::LookRotation(look, eng::vec3::up));
  const eng::Vec3 rigE = rig.eulerAngles();
  // An unlocked pitch or yaw keeps the rig's current angle, while an unlocked roll levels out to
  // 0.
  const float x = TPSLockX ? lookE.x : rigE.x;
  const float y = TPSLockY ? lookE.y : rigE.y;
  const float z = TPSLockZ ? vt.eulerAngles().z : 0.0f;
  const bool falling = FreeFalling();
  // A factor of 0 freezes the rotation during a fall. Otherwise a damping of 0.7 at 0.02 s per
  // frame turns the rig by 0.35 * 10 * 0.02 = 7 percent of the rest.
  const float k = falling ? 0.0f : TPSRotationDamping * 0.5f;
  rig.SetRotation(eng::Slerp(rig.rotation(), eng::FromEuler(x, y, z), k * 10.0f * dt));

  if (useOrbitInTPSCameraMode) {
    eng::Vec3 e = rig.eulerAngles();
    if (orbitY != 0) e.x = orbitY_Smoothed;
    // The orbit yaw is a world angle here, not an offset from the vehicle.
    if (orbitX != 0) e.y = orbitX_Smoothed;
    if (std::fabs(orbitX) > kEps || std::fabs(orbitY) > kEps) {
      e.z = 0;
      rig.SetRotation(eng::FromEuler(e));
    }
  }

  // The offset shrinks away in a fall and comes back at half that rate after landing.
  if (falling)
    _TPSOffset = eng::Lerp(_TPSOffset, eng::vec3::zero, eng::Clamp01(dt * 10.0f));
  else
    _TPSOffset = eng::Lerp(_TPSOffset, TPSOffset, eng::Clamp01(dt * 5.0f));

  const eng::Vec3 P = GetPlayerPosition();
  const eng::Quat Q = GetPlayerRotation();
  // Uses the rig's forward vector, so the rotation must be settled before this point.
  eng::Vec3 position = center + Q * _TPSOffset - rig.forward() * TPSDistance + eng::vec3::up * TPSHeight;

  float pitch = 0;
  if (TPSDynamic && *TPSAccelerationPoint) {
    const eng::Vec3 A = (*TPSAccelerationPoint)->position();
    const float step = eng::Time::fixedDeltaTime();
    position -= (P - A) * step * 50.0f;
    pitch = vt.InverseTransformDirection(A - P).z * step * 300.0f;
  }
  rig.SetPosition(position);
  if (useOcclusion) {
    occluded = OccludeRay(P);
    if (occluded != eng::vec3::zero) rig.SetPosition(occluded);
  }

  PivotToRest();
  TPSLastRotation = rig.rotation();
  // Sideways speed counts up to 10, so the tilt peaks at 0.4 of multiplier times maximum; a speed
  // of 5 gives 0.2.
  TPSTiltAngle = TPSTiltMultiplier * TPSTiltMaximum * eng::Clamp(LocalVelocity(v).x, -10.0f, 10.0f) * 0.04f;
  rig.SetRotation(rig.rotation() * eng::FromEuler(pitch + TPSPitch, 0, TPSYaw + TPSTiltAngle));
  if (TPSShake) Shake();
  targetFieldOfView = TPSMinimumFOV + (TPSMaximumFOV - TPSMinimumFOV) * std::min(v.absoluteSpeed() / 260.0f, 1.0f);
}

// Runs last in a placement, on top of the stored rotation. At 260 and above s is 0.1, and as the
// noise is centred by subtracting 0.5, the rig moves by about 0.05 at most along each axis and
// rolls by about 0.2 degrees.
void Motrel_Camera::Shake() {
  eng::Transform& rig = transform();
  const float s = eng::Clamp01(Vehicle()->absoluteSpeed() / 260.0f) * 0.1f;
  const float t = static_cast<float>(eng::Time::time());
  rig.SetPosition(rig.position() + rig.right() * ((eng::PerlinNoise(t * 3, 0) - 0.5f) * s) +
                  rig.up() * ((eng::PerlinNoise(0, t * 3) - 0.5f) * s));
  rig.SetRotation(rig.rotation() *
                  eng::AngleAxis(4.0f * s * (eng::PerlinNoise(t * 3, t * 3) - 0.5f), eng::vec3::forward));
}

// --- occlusion ---

eng::Vec3 Motrel_Camera::OccludeRay(const eng::Vec3& from) {
  const eng::Vec3 to = transform().position();
  const float distance = eng::Distance(from, to);
  // Too short a way gives no usable direction for the division below.
  if (distance < 0.01f) return eng::vec3::zero;

  // Works on a copy, so the configured mask keeps its layers.
  eng::LayerMask mask = occlusionLayerMask;
  if (const Motrel_Settings* settings = Motrel_Settings::Instance()) {
    for (const std::string* name :
         {&settings->MotrelLayer, &settings->MotrelPropLayer, &settings->MotrelDetachablePartLayer})
      mask = eng::LayerMask(mask.value & ~eng::LayerMask::FromLayer(eng::Layers::NameToLayer(*name)).value);
  }

  std::vector<eng::RaycastHit> hits = eng::Physics::SphereCastAll(from, 0.2f, (to - from) / distance, distance, mask,
                                                                  eng::Physics::QTI::Collide);
  // The cast does not promise an order, and the loop takes the first hit that qualifies, which has
  // to be the nearest.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const eng::RaycastHit& a, const eng::RaycastHit& b) { return a.distance < b.distance; });
  Motrel_CarController* v = Vehicle();
  for (const eng::RaycastHit& hit : hits) {
    if (!hit.collider || hit.collider->isTrigger) continue;
    // Catches parts of the own vehicle that lie on other layers.
    if (v && hit.transform && hit.transform->IsChildOf(v->transform())) continue;
    // Backs off the surface by the radius of the cast sphere.
    return hit.point + hit.normal * 0.2f;
  }
  return eng::vec3::zero;
}

// --- auto-focus ---

eng::Routine Motrel_Camera::AutoFocus(float duration) {
  Motrel_CarController* v = Vehicle();
  return Focus(v ? Motrel_GetBounds::MaxBoundsExtent(v->transform()) : 0.0f, duration);
}

eng::Routine Motrel_Camera::AutoFocus(eng::Ref<eng::Transform> target, float duration) {
  return Focus(target ? Motrel_GetBounds::MaxBoundsExtent(*target) : 0.0f, duration);
}

eng::Routine Motrel_Camera::AutoFocus(eng::Ref<eng::Transform> target1, eng::Ref<eng::Transform> target2,
                                      float duration) {
  // The extents add up: 3 and 5 give 8, hence a distance of 20.4 and a height of 5.2. A missing
  // target adds nothing.
  float e = 0;
  if (target1) e += Motrel_GetBounds::MaxBoundsExtent(*target1);
  if (target2) e += Motrel_GetBounds::MaxBoundsExtent(*target2);
  return Focus(e, duration);
}

eng::Routine Motrel_Camera::Focus(float extent, float duration) {
  // Nothing rendered to measure: keep the framing the scene set rather than collapse the
  // camera into the vehicle.
  if (extent <= 0) co_return;
  const float targetDistance = extent * 2.55f, targetHeight = extent * 0.65f;
  // The start values are read once, so changes made to distance or height during the move are
  // overwritten.
  const float startDistance = TPSDistance, startHeight = TPSHeight;
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += eng::Time::deltaTime();
    const float u = eng::Clamp01(elapsed / duration);
    // Smoothstep: a quarter of the time covers about 0.16 of the way and half the time covers
    // half, with a soft start and stop.
    const float w = u * u * (3.0f - 2.0f * u);
    TPSDistance = startDistance + (targetDistance - startDistance) * w;
    TPSHeight = startHeight + (targetHeight - startHeight) * w;
    co_await eng::NextFrame();
  }
  // With a duration of 0 the loop and its division are skipped, and these lines set the framing at
  // once.
  TPSDistance = targetDistance;
  TPSHeight = targetHeight;
}

// --- acceleration offset ---

void Motrel_Camera::AccelerationEstimate() {
  Motrel_CarController& v = *Vehicle();
  const eng::Vec3 velocity = LocalVelocity(v);
  eng::Vec3 a = velocity - lastVelocity;
  lastVelocity = velocity;
  // Caps the change at a length of 0.1 (0.01 is its square). This happens before y is cleared, so
  // a vertical jolt takes its share of the cap.
  if (eng::SqrMagnitude(a) > 0.01f) a = a / eng::Magnitude(a) * 0.1f;
  const float f = 1.0f - eng::Clamp01(v.absoluteSpeed() / 200.0f);
  a.y = 0;
  // Sideways the speed itself counts, not its change, so the offset lasts as long as the slide.
  a.x = velocity.x * 0.04f * f;
  // A forward change of 0.4 at speed 100 is capped to 0.1 and becomes 0.1 * 1.75 * 0.5 = 0.0875;
  // from speed 200 on nothing is left.
  a.z = a.z * 1.75f * f;
  acceleration = a;
}

void Motrel_Camera::AccelerationPoint() {
  if (!*TPSAccelerationPoint) *TPSAccelerationPoint = &eng::GameObject::Create("TPSAccelerationPoint").transform();
  acceleration_Smoothed =
      eng::SmoothDamp(acceleration_Smoothed, acceleration, accelerationVelocity, 0.3f, eng::Time::deltaTime());
  // The minus sign puts the point behind the vehicle when it speeds up: 0.0875 forward ends as
  // 0.175 back.
  const eng::Quat Q = GetPlayerRotation();
  (*TPSAccelerationPoint)->SetPositionAndRotation(GetPlayerPosition() - Q * acceleration_Smoothed * 2.0f, Q);
}
