#pragma once
// Joints between a body and another body (or the world), on Bullet's 6-DOF spring constraint.
//
// A joint sits on an object with a Rigidbody (body A) and ties it to connectedBody (body B) or,
// without one, to a fixed point in the world. The joint frame: x = axis, y = secondaryAxis
// (made orthogonal), z = cross(x, y), at anchor (in A's local space). connectedAnchor is the
// same point in B's local space (world space without B); with autoConfigureConnectedAnchor it
// is computed from the current poses whenever the joint is (re)built, so a joint never jerks
// the bodies together when it is made.
//
// The joint is rebuilt (its rest pose taken again) at the next physics step after a change of
// connectedBody, anchor, axis, secondaryAxis or connectedAnchor (call Rebuild() after editing
// those fields); motions and limits apply at the next step without a rebuild.
//
// Limits: linearLimit is a per-axis bound (±limit on every Limited linear axis, not a sphere);
// lowAngularXLimit/highAngularXLimit bound x, angularY/ZLimit are symmetric (degrees). A limit
// spring with spring > 0 makes the limit soft (spring and damper), otherwise it is hard;
// bounciness is the limit's restitution. contactDistance, mass scales and projection are kept
// for scene data but have no effect.
//
// Breaking: when the force the joint applied in a step exceeds breakForce, or the torque about
// the anchor exceeds breakTorque, the joint's object gets the message "OnJointBreak" (float:
// the force) and the joint component is destroyed (it stops acting at once).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Rigidbody;
namespace physics_detail {
struct JointRec;
}

// One byte: a configurable joint's six motions then sit on the line with the settings the step reads.
enum class ConfigurableJointMotion : uint8_t { Locked = 0, Limited = 1, Free = 2 };
enum class JointProjectionMode { None, PositionAndRotation };

struct SoftJointLimit {
  float limit = 0;
  float bounciness = 0;
  float contactDistance = 0;
};
struct SoftJointLimitSpring {
  float spring = 0;
  float damper = 0;
};

// Starts a cache line, so what the step reads of it sits on few lines.
class alignas(64) Joint : public Component {
 public:
  Joint() = default;
  Joint(const Joint&) = default;
  ~Joint() override;

  Vec3 anchor{0};
  Vec3 axis{1, 0, 0};
  bool autoConfigureConnectedAnchor = true;
  Vec3 connectedAnchor{0};
  float massScale = 1, connectedMassScale = 1;

  void SetConnectedBody(Rigidbody* b) {
    connectedBody = b;
    Rebuild();
  }
  // Take the rest pose again at the next physics step.
  void Rebuild() { ++configVersion; }
  // Sets connectedAnchor now from the current poses, as automatic configuration would at the
  // next build. Call it before switching autoConfigureConnectedAnchor off on a joint that may
  // not have been built yet, or the stale value would pull the bodies together.
  void ConfigureConnectedAnchor();
  // Force and torque the joint applied to its body in the last step (world frame).
  Vec3 currentForce() const;
  Vec3 currentTorque() const;

  void OnEnable() override;
  void OnDisable() override;

  // --- engine bookkeeping ---
  physics_detail::JointRec* rec() const { return rec_.value; }
  void SetRec(physics_detail::JointRec* r) { rec_.value = r; }
  // The six motions (x, y, z, angular x, y, z) this joint asks for.
  virtual void Motions(ConfigurableJointMotion out[6]) const = 0;
  virtual Vec3 SecondaryAxis() const { return vec3::up; }

 private:
  Transient<physics_detail::JointRec*> rec_;

 public:
  // What the physics step looks at every step: last, on a line of their own that a
  // configurable joint's motions (its first fields) share.
  alignas(64) Ref<Rigidbody> connectedBody;
  float breakForce = Infinity;
  float breakTorque = Infinity;
  bool enableCollision = false;
  uint64_t configVersion = 0;  // engine bookkeeping: bumped by Rebuild()
};

class ConfigurableJoint final : public Joint {
  ENG_COMPONENT(ConfigurableJoint)
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  Vec3 secondaryAxis{0, 1, 0};
  SoftJointLimit linearLimit;
  SoftJointLimit lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
  SoftJointLimitSpring linearLimitSpring, angularXLimitSpring, angularYZLimitSpring;
  bool configuredInWorldSpace = false;  // only affects drive targets, which are not modelled
  JointProjectionMode projectionMode = JointProjectionMode::None;
  float projectionDistance = 0.1f, projectionAngle = 180;

  void Motions(ConfigurableJointMotion out[6]) const override;
  Vec3 SecondaryAxis() const override { return secondaryAxis; }
};

// Holds the two bodies in their relative pose at creation.
class FixedJoint final : public Joint {
  ENG_COMPONENT(FixedJoint)
  void Motions(ConfigurableJointMotion out[6]) const override;
};

}  // namespace eng
