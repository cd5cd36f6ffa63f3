#pragma once
// WheelCollider: a suspension wheel with tyre friction, simulated by the physics world on the
// Rigidbody found on its object or its ancestors. It is not a collider shape: nothing collides
// with it, it only casts.
//
// Model, each physics step (in sub-steps, see ConfigureVehicleSubsteps):
//  - a ray along the wheel's down axis from the suspension top (the wheel's position + center)
//    over suspensionDistance + radius finds the ground; it ignores the own body's colliders and
//    triggers and respects the layer matrix and the hit collider's excludeLayers (against the
//    wheel object's layer);
//  - suspension: force = sprungMass * gravity + spring * (compression - targetPosition * travel)
//    + damper * compression speed, never pulling; a wheel with its sprung mass rests exactly at
//    targetPosition of its travel. It acts along the wheel's up axis at the force application
//    point (contact point raised by forceAppPointDistance);
//  - tyre: forward slip = (wheel surface speed - ground speed) / max(|ground speed|, 0.5 m/s),
//    sideways slip = sideways ground speed / max(|forward ground speed|, 0.5 m/s) (positive when
//    the contact patch slides to the wheel's right); each curve gives a force factor × stiffness
//    × load (the suspension force), the pair is kept inside the friction ellipse of the two
//    extremum forces, and no force is larger than what would stop the slip within the sub-step
//    (so slow and stopped wheels stay calm);
//  - spin: motor torque, tyre reaction and wheelDampingRate act on the inertia 0.5 m r²; brake
//    torque acts as Coulomb friction on the spin and locks the wheel when it is strong enough.
// Friction curve: a Hermite segment from (0,0) to the extremum with slope 3 × value / slip at the
// start and zero slope at the extremum, a Hermite segment with zero slope at both ends from the
// extremum to the asymptote, and flat beyond.
//
// Differences from what a game developer may expect:
//  - the ground is found once per physics step; sub-steps integrate the forces and the spin
//    against that contact;
//  - sprungMass follows the body's mass and the wheel layout (the share of the weight each
//    wheel carries about the centre of mass) unless set with SetSprungMass;
//  - GetWorldPose answers the wheel centre and the wheel's rotation with steer and spin;
//  - a switched-off wheel does nothing and reports no ground.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Collider;
class Rigidbody;

struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;
  // The curve's factor for a slip (its sign is ignored), before stiffness.
  float Evaluate(float slip) const;
  bool operator==(const WheelFrictionCurve&) const = default;
};

struct JointSpring {
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;  // 0 = fully extended, 1 = fully compressed
};

struct WheelHit {
  Vec3 point{0};
  Vec3 normal{0};
  Vec3 forwardDir{0};
  Vec3 sidewaysDir{0};
  float force = 0;
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

// Starts a cache line (the step and the game read most of it every frame).
class alignas(64) WheelCollider final : public Component {
  ENG_COMPONENT(WheelCollider)
  WheelCollider();
  WheelCollider(const WheelCollider&) = default;
  ~WheelCollider() override;

  Vec3 center{0};
  float radius = 0.5f;
  float mass = 20;
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0;
  float wheelDampingRate = 0.25f;
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;  // degrees about the wheel's up axis, positive to the right

  JointSpring suspensionSpring() const { return spring_; }
  void SetSuspensionSpring(const JointSpring& s) { spring_ = s; }
  WheelFrictionCurve forwardFriction() const { return forward_; }
  void SetForwardFriction(const WheelFrictionCurve& c) { forward_ = c; }
  WheelFrictionCurve sidewaysFriction() const { return sideways_; }
  void SetSidewaysFriction(const WheelFrictionCurve& c) { sideways_ = c; }

  float rpm() const { return state_->spin * 60.0f / (2 * kPi); }
  bool isGrounded() const { return state_->grounded; }
  bool GetGroundHit(WheelHit& hit) const;
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  // World-space box around the wheel at its current pose (radius in every direction).
  Bounds bounds() const;
  float sprungMass() const;
  void SetSprungMass(float m) { state_->sprungMassOverride = m; }
  Rigidbody* attachedRigidbody() const;

  // Sub-steps for the whole vehicle (every wheel of this wheel's body): stepsBelow while the
  // body is slower than speedThreshold (m/s), stepsAbove otherwise.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

  void OnEnable() override;
  void OnDisable() override;

  // --- simulation state (the physics world writes it) ---
  struct State {
    float spin = 0;         // rad/s
    float spinAngle = 0;    // degrees, for the pose
    float compression = 0;  // m, 0 = fully extended
    float sprungMass = 0;   // from the layout
    float sprungMassOverride = -1;
    bool grounded = false;
    WheelHit hit;
    bool registered = false;
    // The body last found above the wheel, valid while no object changed place and no
    // component came or went (the look-up runs every step).
    Rigidbody* body = nullptr;
    uint64_t bodyHierarchy = 0, bodyComponents = 0;
  };
  State& state() { return *state_; }
  const State& state() const { return *state_; }

 private:
  JointSpring spring_;
  WheelFrictionCurve forward_;
  WheelFrictionCurve sideways_;
  Transient<State> state_;
};

}  // namespace eng
