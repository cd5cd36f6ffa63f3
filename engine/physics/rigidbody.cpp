/*
 * Gives game code one interface to a body whether or not Bullet is currently simulating it. Most
 * readers and setters first look for the live Bullet object through the body's record; without one
 * they use the offline values or the transform. Settings are stored in the component and passed on
 * to the record, some of them through a rebuild. Forces are only summed in the record's
 * accumulators here, while pose writes go through one helper that changes the transform and Bullet
 * together.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/world_internal.h"

namespace eng {

using physics_detail::BodyRec;
using physics_detail::CurrentWorld;
using physics_detail::FromBt;
using physics_detail::GetWorld;
using physics_detail::ToBt;

namespace {
// The body's Bullet object when it is in the world.
btRigidBody* Live(const Rigidbody& rb) {
  // A record can hold a Bullet object that is not in the world. Velocity and pose calls need
  // inWorld, while the mass, gravity and freeze setters test only bt and so update such a body
  // too.
  BodyRec* b = rb.rec();
  return b && b->inWorld ? b->bt.get() : nullptr;
}
void MarkDirty(Rigidbody& rb) {
  if (BodyRec* b = rb.rec()) {
    b->dirty = true;
    if (auto* w = CurrentWorld()) w->structureDirty = true;
  }
}
}  // namespace

Rigidbody::~Rigidbody() {
  // CurrentWorld() can return null, in which case there is nothing to unregister from.
  if (auto* w = CurrentWorld()) w->Forget(*this);
}

void Rigidbody::OnEnable() { GetWorld().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (auto* w = CurrentWorld()) w->RemoveBody(*this);
}

void Rigidbody::SetMass(float m) {
  // The floor keeps the mass above zero, because impulses are divided by it: SetMass(0) stores
  // 1e-7.
  mass_ = std::max(m, 1e-7f);
  if (BodyRec* b = rec(); b && b->bt) b->ApplyMassProps();
}

void Rigidbody::SetIsKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  // The record has its own copy of the flag, and both must change before the rebuild below.
  if (BodyRec* b = rec()) b->kinematic = k;
  if (btRigidBody* bt = Live(*this)) {
    if (k) {
      bt->setLinearVelocity(btVector3(0, 0, 0));
      bt->setAngularVelocity(btVector3(0, 0, 0));
    }
    // Rebuild now so the change is seen by the next query and step alike.
    GetWorld().RebuildBody(*rec());
  } else {
    MarkDirty(*this);
  }
}

void Rigidbody::SetUseGravity(bool g) {
  useGravity_ = g;
  if (BodyRec* b = rec(); b && b->bt) {
    b->ApplyGravityFlag(GetWorld().gravity);
    // Bullet does not integrate a sleeping body, so without this a gravity change would show only
    // after something else woke it.
    b->bt->activate(true);
  }
}

void Rigidbody::SetConstraints(uint32_t c) {
  // Drops bits that are not freezes, so they cannot make the record count as constrained: 17
  // becomes 16, and 1 becomes 0.
  constraints_ = c & RigidbodyConstraints::FreezeAll;
  if (BodyRec* b = rec()) b->constrained = constraints_ != 0;
  if (BodyRec* b = rec(); b && b->bt) {
    b->ApplyFreezes();
    b->EnforceRotationFreezes();
  }
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* bt = Live(*this)) return FromBt(bt->getLinearVelocity());
  return offline_.velocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (btRigidBody* bt = Live(*this)) {
    if (kinematic_) return;
    // The factor works per world axis: (3, 4, 0) with factor (1, 0, 1) gives (3, 0, 0).
    bt->setLinearVelocity(ToBt(v) * bt->getLinearFactor());
    // Setting a zero velocity does not wake a sleeping body.
    if (glm::dot(v, v) > 0) bt->activate(true);
  } else {
    offline_.velocity = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* bt = Live(*this)) return FromBt(bt->getAngularVelocity());
  return offline_.angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (btRigidBody* bt = Live(*this)) {
    if (kinematic_) return;
    Vec3 c = w;
    float l = glm::length(c);
    // Shortens the vector but keeps its axis: with the default limit of 7, (0, 14, 0) is scaled by
    // 0.5 to (0, 7, 0).
    if (l > maxAngularVelocity_ && l > 0) c *= maxAngularVelocity_ / l;
    bt->setAngularVelocity(ToBt(c));
    rec()->EnforceRotationFreezes();
    if (l > 0) bt->activate(true);
  } else {
    offline_.angularVelocity = w;
  }
}

Vec3 Rigidbody::centerOfMass() const { return rec() && rec()->bt ? rec()->com : com_; }

void Rigidbody::SetCenterOfMass(const Vec3& c) {
  com_ = c;
  comExplicit_ = true;
  if (BodyRec* b = rec(); b && b->bt) {
    // The explicit flag is already set here, so only the rebuild is saved when the centre hardly
    // moves.
    if (glm::length(b->com - c) < 1e-7f) return;
    GetWorld().RebuildBody(*b);
  }
}

void Rigidbody::ResetCenterOfMass() {
  // com_ keeps its last value, which is still what centerOfMass() returns while there is no Bullet
  // object.
  comExplicit_ = false;
  if (BodyRec* b = rec(); b && b->bt) GetWorld().RebuildBody(*b);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* bt = Live(*this)) return FromBt(bt->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * com_;
}

Vec3 Rigidbody::position() const {
  if (btRigidBody* bt = Live(*this)) {
    (void)bt;
    // Bullet's body transform sits at the centre of mass, so the object's own position has to be
    // derived from it.
    return rec()->ObjectPosition();
  }
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (Live(*this)) return rec()->ObjectRotation();
  return transform().rotation();
}

namespace {
// The transform is written first and unconditionally, so the pose setters also work for a body
// outside the world.
void Place(Rigidbody& rb, const Vec3& p, const Quat& q, bool keepInterpolation) {
  Transform& t = rb.transform();
  t.SetPositionAndRotation(p, q);
  BodyRec* b = rb.rec();
  if (!b || !b->inWorld) return;
  btTransform pose = b->ComFrame(p, q);
  b->bt->setWorldTransform(pose);
  // A kinematic body moved by MovePosition keeps its old interpolation pose, so the step
  // derives a velocity from the move and pushes what it meets.
  if (!keepInterpolation) b->bt->setInterpolationWorldTransform(pose);
  // Refreshes the broadphase box at once; otherwise queries made before the next step would look
  // for the body at its old place.
  if (auto* w = CurrentWorld()) w->dyn->updateSingleAabb(b->bt.get());
  if (!rb.isKinematic()) b->bt->activate(true);
  // Must be read after the transform write above, so that it names the pose Bullet now holds.
  b->writtenPose = t.poseVersion();
}
}  // namespace

void Rigidbody::SetPosition(const Vec3& p) { Place(*this, p, rotation(), false); }
void Rigidbody::SetRotation(const Quat& q) { Place(*this, position(), glm::normalize(q), false); }
// For a dynamic body the last argument is false, which makes this the same teleport as
// SetPosition.
void Rigidbody::MovePosition(const Vec3& p) { Place(*this, p, rotation(), kinematic_); }
void Rigidbody::MoveRotation(const Quat& q) { Place(*this, position(), glm::normalize(q), kinematic_); }

namespace {
// Returns null for a kinematic body or one without a record, and the callers then drop the push
// rather than keep it for later.
BodyRec* Gather(Rigidbody& rb) {
  if (rb.isKinematic()) return nullptr;
  BodyRec* b = rb.rec();
  if (b) {
    b->pushed = true;
    if (b->weldHost)
      if (auto* w = CurrentWorld()) w->weldedPushed = true;
  }
  return b;
}
}  // namespace

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  BodyRec* b = Gather(*this);
  if (!b) return;
  switch (mode) {
    case ForceMode::Force: b->force += f; break;
    case ForceMode::Acceleration: b->accel += f; break;
    // Uses the mass at the time of the call: an impulse of 10 on mass 2 adds 5 m/s, even if the
    // mass changes before the step.
    case ForceMode::Impulse: b->dv += f / mass_; break;
    case ForceMode::VelocityChange: b->dv += f; break;
  }
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  BodyRec* b = Gather(*this);
  if (!b) return;
  switch (mode) {
    case ForceMode::Force: b->torque += t; break;
    case ForceMode::Acceleration: b->angAccel += t; break;
    // Stays an impulse, since turning it into a spin change takes the inertia tensor and not just
    // the mass.
    case ForceMode::Impulse: b->angImpulse += t; break;
    case ForceMode::VelocityChange: b->dw += t; break;
  }
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& point, ForceMode mode) {
  BodyRec* b = Gather(*this);
  if (!b) return;
  // The lever arm starts at the centre of mass: a force (0, 0, 10) at r = (2, 0, 0) gives the
  // torque (0, -20, 0).
  Vec3 r = point - worldCenterOfMass();
  switch (mode) {
    case ForceMode::Force:
      b->force += f;
      b->torque += glm::cross(r, f);
      break;
    case ForceMode::Acceleration:
      b->force += f * mass_;
      b->torque += glm::cross(r, f * mass_);
      break;
    case ForceMode::Impulse:
      b->dv += f / mass_;
      b->angImpulse += glm::cross(r, f);
      break;
    case ForceMode::VelocityChange:
      // The linear part is already a velocity, but the angular accumulator holds impulses, so only
      // that part is multiplied by the mass.
      b->dv += f;
      b->angImpulse += glm::cross(r, f * mass_);
      break;
  }
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  // The nearest point of the body's colliders' bounds to the explosion takes the push.
  Vec3 target = worldCenterOfMass();
  bool any = false;
  Bounds all;
  for (Collider* c : GetComponentsInChildren<Collider>()) {
    // Skips colliders that belong to another body further down the hierarchy.
    if (c->attachedRigidbody() != this) continue;
    Bounds cb = c->bounds();
    if (!any) all = cb;
    else all.Encapsulate(cb);
    any = true;
  }
  Vec3 center = position - vec3::up * upwardsModifier;
  if (any) target = all.ClosestPoint(center);
  Vec3 d = target - center;
  float dist = glm::length(d);
  float scale = 1;
  if (radius > 0) {
    if (dist > radius) return;
    // With force 100 and radius 10, a target at distance 4 gets scale 0.6 and a push of 60.
    scale = 1 - dist / radius;
  }
  // When target and centre coincide there is no direction to normalize, so the push goes straight
  // up.
  Vec3 dir = dist > 1e-6f ? d / dist : vec3::up;
  AddForceAtPosition(dir * force * scale, target, mode);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::GetRelativePointVelocity(const Vec3& localPoint) const {
  return GetPointVelocity(transform().TransformPoint(localPoint));
}

void Rigidbody::Sleep() {
  if (btRigidBody* bt = Live(*this)) {
    if (kinematic_) return;
    // Motion is cleared before sleeping, so the body does not resume its old velocity when it
    // wakes.
    bt->setLinearVelocity(btVector3(0, 0, 0));
    bt->setAngularVelocity(btVector3(0, 0, 0));
    bt->forceActivationState(ISLAND_SLEEPING);
  } else {
    offline_.sleeping = true;
    offline_.velocity = offline_.angularVelocity = Vec3(0);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* bt = Live(*this)) {
    if (!kinematic_) {
      bt->forceActivationState(ACTIVE_TAG);
      bt->activate(true);
    }
  }
  // Runs for live bodies too, so an earlier offline sleep request does not linger.
  offline_.sleeping = false;
}

bool Rigidbody::IsSleeping() const {
  // A live kinematic body never reports sleeping, matching Sleep(), which ignores it.
  if (btRigidBody* bt = Live(*this)) return !kinematic_ && bt->getActivationState() == ISLAND_SLEEPING;
  return offline_.sleeping;
}

}  // namespace eng
