/*
 * Places the on-foot camera around a character motor and works out which point the view rests on.
 * LateUpdate carries the main flow: it advances the shake, settles the mirroring, picks a
 * CameraState from the motor and controller, eases pivot and offset toward that state, and has
 * Place turn angles and placement into a transform. UpdatePosition reuses Place between late
 * updates, when only the angles have moved. Both paths depend on hasPlacement_, which says whether
 * the eased pivot and offset belong to the present target; SetTarget clears it, so a new target is
 * snapped to.
 */
#include "characters/player/third_person_camera.h"

#include <cmath>

#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/motor/character_motor.h"
#include "characters/player/third_person_controller.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace Ostrim {

// LateUpdate also calls this when Target was assigned directly, so TargetChanged fires for that
// route as well. Setting the same motor again fires nothing and keeps the eased placement.
void ThirdPersonCamera::SetTarget(CharacterMotor* motor) {
  Target = motor;
  if (lastTarget_.get() != motor) {
    lastTarget_ = motor;
    hasPlacement_ = false;
    TargetChanged->Invoke();
  }
}

ThirdPersonController* ThirdPersonCamera::Controller() const {
  return Target ? Target->GetComponent<ThirdPersonController>() : nullptr;
}

// state_ points into States and stays null until ChooseState first runs, hence the fallback.
const CameraState& ThirdPersonCamera::CurrentState() const { return state_ ? *state_ : States.Default; }

void ThirdPersonCamera::Shake(float intensity, float duration) {
  // shakeDuration_ is a divisor in UpdateShake, so a zero duration must not get through. A call
  // that passes replaces a running shake, even a stronger one.
  if (duration <= 0 || intensity <= 0) return;
  shakeTime_ = shakeDuration_ = duration;
  shakeIntensity_ = intensity;
  shakeTarget_ = shakeOffset_;  // the next update draws a fresh target
}

void ThirdPersonCamera::Turn(float horizontal, float vertical) {
  horizontalDifference_ += horizontal;
  verticalDifference_ += vertical;
}

void ThirdPersonCamera::UpdateShake() {
  const float dt = eng::Time::deltaTime();
  if (shakeTime_ > 0) {
    shakeTime_ -= dt;
    Util::Lerp(shakeOffset_, shakeTarget_, 20);
    if (eng::Distance(shakeOffset_, shakeTarget_) < 1) {
      // The squared share of time left fades the strength: halfway through, left is 0.5, so a
      // target lies at most 0.25 * 5 = 1.25 times the intensity from the centre, against 5 times
      // at the start.
      const float left = std::max(shakeTime_, 0.0f) / shakeDuration_;
      eng::Vec3 t = eng::Random::onUnitSphere() * (left * left * shakeIntensity_ * 5);
      // Y is the yaw when Place applies the offset, so the shake only pitches and rolls the view.
      t.y = 0;
      shakeTarget_ = t;
    }
  } else {
    Util::Lerp(shakeOffset_, eng::vec3::zero, 10);
  }
}

// The first matching branch wins: death overrides melee, and melee overrides climbing. Out of
// cover, zoom beats crouch and crouch beats aim, and Default stays when nothing matches. In cover,
// aiming without zoom picks no state of its own, so the cover view remains.
void ThirdPersonCamera::ChooseState() {
  CharacterMotor& m = *Target;
  ThirdPersonController* c = Controller();
  const CameraState* s = &States.Default;
  const char* name = "Default";
  auto pick = [&](const CameraState& state, const char* n) {
    s = &state;
    name = n;
  };
  if (!m.IsAlive) pick(States.Dead, "Dead");
  else if (c && c->IsMelee()) pick(States.Melee, "Melee");
  else if (m.IsClimbingOrVaulting()) pick(States.Climb, "Climb");
  else if (!m.IsInCover()) {
    if (c && c->IsZooming()) pick(States.Zoom, "Zoom");
    else if (m.IsCrouching()) pick(States.Crouch, "Crouch");
    else if (c && c->IsAiming()) pick(States.Aim, "Aim");
  } else if (IsBesideCorner(m)) {
    const bool zooming = c && c->IsZooming();
    if (!zooming) pick(States.Corner, "Corner");
    else if (m.IsInTallCover()) pick(States.TallCornerZoom, "TallCornerZoom");
    else pick(States.LowCornerZoom, "LowCornerZoom");
  } else if (m.IsInLowCover()) {
    if (m.HasGrenadeOut()) pick(States.LowCoverGrenade, "LowCoverGrenade");
    else pick(States.LowCover, "LowCover");
  } else if (m.GetCover()->IsBack(Horizontal)) {
    pick(States.TallCoverBack, "TallCoverBack");
  } else {
    pick(States.TallCover, "TallCover");
  }
  state_ = s;
  stateName_ = name;
  stateFov_ = s->FOV;
}

bool ThirdPersonCamera::IsBesideCorner(const CharacterMotor& m) {
  const Ostrim::CoverState& cs = m.CoverState();
  if (!cs.In()) return false;
  const bool tall = m.IsInTallCover();
  if (!(tall ? m.CoverSettings.CanUseTallCorners : m.CoverSettings.CanUseLowCorners)) return false;
  const eng::Vec3 p = m.transform().position();
  const float reach = m.CoverSettings.CornerAimTriggerDistance;
  auto near = [&](const eng::Vec3& corner) { return std::hypot(corner.x - p.x, corner.z - p.z) <= reach; };
  // Only the corner on the side the character stands at counts, and near leaves height out of the
  // distance.
  if (cs.IsStandingLeft() && cs.HasLeftCorner()) return near(cs.Main->LeftCorner(p.y));
  if (cs.IsStandingRight() && cs.HasRightCorner()) return near(cs.Main->RightCorner(p.y));
  return false;
}

void ThirdPersonCamera::UpdateMirroring() {
  CharacterMotor& m = *Target;
  ThirdPersonController* c = Controller();
  // In tall cover the standing side decides the shoulder. Elsewhere an existing mirror lasts only
  // while the zoom input is held, so leaving cover in mid-zoom doesn't swap shoulders while the
  // player aims.
  if (m.IsInTallCover()) isMirrored_ = m.CoverState().IsStandingLeft();
  else if (!(isMirrored_ && c && c->ZoomInput)) isMirrored_ = false;
  if (isMirrored_) m.InputMirror();
}

eng::Vec3 ThirdPersonCamera::PivotOf(const CameraState& s) const {
  if (s.Pivot == Pivot::constant) return s.ConstantPivot;
  eng::Vec3 shoulder = Target->IsLow() ? Target->ShoulderSettings.Crouching : Target->ShoulderSettings.Standing;
  // A mirrored view swaps the shoulders.
  const bool left = (s.Pivot == Pivot::leftShoulder) != isMirrored_;
  // The settings describe the right shoulder. A leftShoulder state in a mirrored view gives true
  // != true, so x keeps its sign and the right shoulder is used.
  if (left) shoulder.x = -shoulder.x;
  return shoulder;
}

eng::Vec3 ThirdPersonCamera::OffsetOf(const CameraState& s) const {
  eng::Vec3 o = s.Offset;
  if (isMirrored_) o.x = -o.x;
  return o;
}

void ThirdPersonCamera::LateUpdate() {
  if (Target.get() != lastTarget_.get()) SetTarget(Target.get());
  // Runs before the target check so that a shake still fades when there is nobody to follow.
  UpdateShake();
  if (!Target) return;
  ThirdPersonController* c = Controller();

  // Mirroring has to be settled before PivotOf and OffsetOf read isMirrored_ below.
  UpdateMirroring();
  ChooseState();
  const CameraState& s = CurrentState();
  scoped_ = c && c->IsScoping();
  if (auto* cam = GetComponent<eng::Camera>()) cam->SetFieldOfView(Util::Lerp(cam->fieldOfView(), s.FOV, scoped_ ? 18 : 6));

  const float aimTarget = (c && (c->IsAiming() || c->IsZooming()) && Target->ActiveWeapon().Gun()) ? 1.0f : 0.0f;
  crosshairAlpha_ = Util::Lerp(crosshairAlpha_, aimTarget, 6);

  if (!hasPlacement_) {
    currentPivot_ = PivotOf(s);
    currentOffset_ = OffsetOf(s);
    hasPlacement_ = true;
  } else {
    Util::Lerp(currentPivot_, PivotOf(s), 6);
    Util::Lerp(currentOffset_, OffsetOf(s), 6);
  }

  // Moves a share of the pending turn into the angle and subtracts the same share from what is
  // pending. After Turn(30, 0), a step that adds 3 to Horizontal leaves 27 to go.
  float part = 0;
  Util::LerpAngle(part, horizontalDifference_, 6);
  Horizontal += part;
  horizontalDifference_ -= part;
  part = 0;
  Util::LerpAngle(part, verticalDifference_, 6);
  Vertical += part;
  verticalDifference_ -= part;

  Place(FixMode::Smooth);
}

void ThirdPersonCamera::UpdatePosition() {
  if (!Target) return;
  // Without a placement the stored pivot and offset may belong to the previous target, so they are
  // set outright and the obstacle correction is applied in full.
  if (!hasPlacement_) {
    ChooseState();
    currentPivot_ = PivotOf(CurrentState());
    currentOffset_ = OffsetOf(CurrentState());
    hasPlacement_ = true;
    Place(FixMode::Snap);
    return;
  }
  // Between late updates only the angles change; the obstacle correction keeps easing there.
  Place(FixMode::Keep);
}

void ThirdPersonCamera::Place(FixMode mode) {
  const CameraState& s = CurrentState();
  // The limits belong to the state and the result is written back, so entering a state with a
  // narrower range changes the pitch lastingly.
  Vertical = eng::Clamp(Vertical, s.MinAngle, s.MaxAngle);
  const eng::Transform& t = Target->transform();
  const eng::Quat r = eng::FromEuler(Vertical, Horizontal, 0);
  const eng::Vec3 position = t.position() + t.rotation() * currentPivot_ + r * currentOffset_;
  const eng::Vec3 look = t.position() + currentPivot_ + (r * eng::vec3::forward) * 10.0f;

  ThirdPersonController* c = Controller();
  eng::Vec3 fix{0};
  // With avoidance off, fix stays zero and Smooth eases an old correction away instead of dropping
  // it. Keep skips the raycasts and leaves obstacleFix_ as it was.
  if (mode != FixMode::Keep && !scoped_ && AvoidObstacles && !(IgnoreObstaclesWhenZooming && c && c->IsZooming()))
    fix = ObstaclePush(position);
  if (mode == FixMode::Snap) obstacleFix_ = fix;
  else if (mode == FixMode::Smooth) Util::Lerp(obstacleFix_, fix, scoped_ ? 20.0f : 6.0f);

  transform().SetPosition(position + obstacleFix_);
  transform().LookAt(look);
  if (eng::SqrMagnitude(shakeOffset_) > 0)
    transform().SetRotation(transform().rotation() * eng::FromEuler(shakeOffset_.x, shakeOffset_.y, shakeOffset_.z));
}

eng::Vec3 ThirdPersonCamera::ObstaclePush(const eng::Vec3& cameraPosition) const {
  const eng::Transform& self = Target->transform();
  const eng::Vec3 origin = self.position() + eng::vec3::up * Target->StandingHeight();
  const eng::Vec3 toOrigin = origin - cameraPosition;
  const float distance = eng::Magnitude(toOrigin);
  if (distance < 1e-4f) return eng::vec3::zero;
  const eng::Vec3 d = toOrigin / distance;
  // When the line to the character is almost vertical, its cross product with up would shrink
  // toward zero, so forward takes over.
  const eng::Vec3 a = std::fabs(glm::dot(d, eng::vec3::up)) > 0.99f ? eng::vec3::forward : eng::vec3::up;
  const eng::Vec3 side = glm::cross(d, a) * 0.1f;
  const eng::Vec3 starts[] = {origin, origin + side, origin - side, origin + a * 0.1f, origin - a * 0.1f};
  // Casting 0.1 past the camera keeps that much clearance. With the camera 3 away and a wall at 2,
  // length is 3.1 and the push 1.1, leaving the camera at 1.9. The largest push over the five rays
  // answers to the nearest obstacle.
  const float length = distance + 0.1f;
  float push = 0;
  auto hits = Util::Hits();
  for (const eng::Vec3& start : starts) {
    const int n = eng::Physics::RaycastNonAlloc(start, -d, hits, length, Layers::Mask(Layers::Geometry),
                                                eng::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < n; ++i) {
      const eng::RaycastHit& h = hits[static_cast<size_t>(i)];
      if (!h.collider || h.collider->isTrigger || h.collider->transform().IsChildOf(self)) continue;
      push = std::max(push, eng::Clamp(length - h.distance, 0.0f, length));
    }
  }
  return d * push;
}

eng::Vec3 ThirdPersonCamera::CalculateAimTarget(bool isGun) const {
  const eng::Vec3 origin = transform().position();
  eng::Vec3 dir = transform().forward();
  if (isGun && !ShakingAffectsAim && Target) {
    // Rebuilds the look point Place used, which gives the view direction without shakeOffset_.
    const eng::Vec3 look = Target->transform().position() + currentPivot_ +
                           (eng::FromEuler(Vertical, Horizontal, 0) * eng::vec3::forward) * 10.0f;
    dir = eng::Normalized(look - origin);
  }
  // Hits between the camera and the character are behind what the player aims at.
  float near = 0;
  if (Target) near = std::max(0.0f, glm::dot(Target->transform().position() + currentPivot_ - origin, dir));
  constexpr float kFar = 1000;
  auto hits = Util::Hits();
  const int n = eng::Physics::RaycastNonAlloc(origin, dir, hits, kFar, Layers::Mask(Layers::Geometry | Layers::Character),
                                              eng::QueryTriggerInteraction::Ignore);
  // Keeping the smallest distance makes the order of the hits irrelevant. With no usable hit the
  // result is the point 1000 along the view.
  float best = kFar;
  for (int i = 0; i < n; ++i) {
    const eng::RaycastHit& h = hits[static_cast<size_t>(i)];
    if (!h.collider || h.collider->isTrigger || h.distance < near) continue;
    if (Target && h.collider->transform().IsChildOf(Target->transform())) continue;
    best = std::min(best, h.distance);
  }
  return origin + dir * best;
}

}  // namespace Ostrim
