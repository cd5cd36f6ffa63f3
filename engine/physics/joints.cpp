/*
 * Registers joints with the physics world when enabled, marking them for a rebuild at the next
 * step, and takes them out again on disable or destruction if a world still exists.
 */
#include "engine/physics/joints.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world_internal.h"

namespace eng {

using physics_detail::CurrentWorld;
using physics_detail::GetWorld;

Joint::~Joint() {
  if (auto* w = CurrentWorld()) w->Forget(*this);
}

void Joint::OnEnable() {
  GetWorld().AddJoint(*this);
  Rebuild();
}

void Joint::OnDisable() {
  if (auto* w = CurrentWorld()) w->RemoveJoint(*this);
}

void Joint::ConfigureConnectedAnchor() {
  const Transform& ta = transform();
  const Vec3 worldAnchor = ta.position() + ta.rotation() * (anchor * ta.lossyScale());
  if (Rigidbody* b = connectedBody.get()) {
    const Transform& tb = b->transform();
    // B's scale is left out, unlike A's above: with B at (1, 0, 0), unrotated and scaled by 2, a
    // world anchor of (3, 0, 0) gives (2, 0, 0), not (1, 0, 0).
    connectedAnchor = Inverse(tb.rotation()) * (worldAnchor - tb.position());
  } else {
    connectedAnchor = worldAnchor;
  }
  Rebuild();
}

Vec3 Joint::currentForce() const { return rec() ? rec()->force : Vec3(0); }
Vec3 Joint::currentTorque() const { return rec() ? rec()->torque : Vec3(0); }

void ConfigurableJoint::Motions(ConfigurableJointMotion out[6]) const {
  out[0] = xMotion;
  out[1] = yMotion;
  out[2] = zMotion;
  out[3] = angularXMotion;
  out[4] = angularYMotion;
  out[5] = angularZMotion;
}

void FixedJoint::Motions(ConfigurableJointMotion out[6]) const {
  for (int i = 0; i < 6; ++i) out[i] = ConfigurableJointMotion::Locked;
}

}  // namespace eng
