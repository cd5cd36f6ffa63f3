#pragma once
// Rigidbody: puts its object (and the colliders on it and below it that have no body of their
// own) under the physics simulation.
//
// Pose: the body follows its transform both ways. A kinematic body is moved by its transform
// (a transform write is a teleport; MovePosition/MoveRotation move it with a velocity that
// pushes what it meets). A dynamic body writes its transform after every physics step; a
// transform written by game code between steps teleports it (velocity kept). The position and
// rotation setters and MovePosition/MoveRotation take effect at once, transform included.
//
// Units: velocities m/s, angular velocity rad/s (world frame; the one rate that is not in
// degrees, as in the engines this mirrors), forces N, torques N*m.
//
// Differences from what a game developer may expect:
//  - Impulse and VelocityChange forces (and all forces) are gathered and applied at the next
//    physics step: velocity() reads the old value until then, and a velocity set in between is
//    kept and the gathered change added on top;
//  - drag slows the body as v *= 1 / (1 + drag * dt) per step, angular drag likewise;
//  - position freezes are world axes; rotation freezes are the body's own axes;
//  - the centre of mass follows the colliders (volume-weighted centres) until set explicitly;
//    the inertia tensor is that of the compound's box bounds about the centre of mass;
//  - a switched-off Rigidbody leaves the simulation; its colliders then act as static ones;
//  - interpolation and collision detection modes are stored only (steps write the pose).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

namespace physics_detail {
struct BodyRec;
struct World;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags (combine with |): RigidbodyConstraints::FreezeRotationZ etc.
struct RigidbodyConstraints {
  enum : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
  };
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Starts a cache line, so its own fields that the physics step reads sit on one line.
class alignas(64) Rigidbody final : public Component {
  ENG_COMPONENT(Rigidbody)
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float m);
  float drag() const { return drag_; }
  void SetDrag(float d) { drag_ = d < 0 ? 0 : d; }
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w) { maxAngularVelocity_ = w < 0 ? 0 : w; }

  bool isKinematic() const { return kinematic_; }
  void SetIsKinematic(bool k);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t c);
  bool freezeRotation() const { return (constraints_ & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation; }
  void SetFreezeRotation(bool f) { SetConstraints(f ? (constraints_ | RigidbodyConstraints::FreezeRotation)
                                                           : (constraints_ & ~uint32_t(RigidbodyConstraints::FreezeRotation))); }
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  CollisionDetectionMode collisionDetectionMode() const { return collisionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m) { collisionMode_ = m; }

  // World-frame velocities.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  // Centre of mass in the body's own (unscaled) frame.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(const Vec3& c);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  // Pose of the body (its object's world pose).
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  // Force at a world point; Acceleration/VelocityChange scale it by the mass first.
  void AddForceAtPosition(const Vec3& f, const Vec3& point, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  // Force away from the explosion (shifted down by upwardsModifier), falling off linearly to
  // zero at radius (radius 0: no fall-off), applied at the body's bounds point nearest to it.
  void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Velocity of a world point moving with the body.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;
  Vec3 GetRelativePointVelocity(const Vec3& localPoint) const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  // --- engine bookkeeping ---
  physics_detail::BodyRec* rec() const { return rec_.value; }
  void SetRec(physics_detail::BodyRec* r) { rec_.value = r; }
  // Values kept while the body is outside the world (and copied into it on entry).
  struct Offline {
    Vec3 velocity{0}, angularVelocity{0};
    bool sleeping = false;
  };
  Offline& offline() { return offline_; }

 private:
  friend struct physics_detail::BodyRec;
  friend struct physics_detail::World;
  // Stored only: kept before the fields every step reads, which then share a line.
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionMode_ = CollisionDetectionMode::Discrete;
  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f, maxAngularVelocity_ = 7;
  bool kinematic_ = false, useGravity_ = true;
  uint32_t constraints_ = RigidbodyConstraints::None;
  Offline offline_;
  Transient<physics_detail::BodyRec*> rec_;
  Vec3 com_{0};
  bool comExplicit_ = false;
};

}  // namespace eng
