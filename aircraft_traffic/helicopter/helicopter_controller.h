#pragma once
// The player's helicopter: turns the throttle, the stick and the heading input into forces
// on one rigid body each physics step.
//
// Each step: input (the joystick in the mobile scheme, the "Horizontal"/"Vertical" axes and
// Space/Left Shift on the throttle slider in the keyboard scheme), lift, move, tilt, ground
// check. Lift fades linearly from the engine force at height 0 to nothing at EffectiveHeight;
// the Simulator pushes along the body's up, the Arcade eases the height toward 3 x the lift
// force with gravity off (on, toward 0, when the lift force is below 6). The throttle sets
// both EffectiveHeight and, at a tenth, the engine force; it is dead on an empty tank.
// Once the tank is empty (the helicopter's death empties it) the next contact explodes it.
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"

namespace Rotavel {

class HeliRotorController;

class HelicopterController : public eng::Component {
  ENG_COMPONENT(HelicopterController)
 public:
  HelicopterController() = default;
  HelicopterController(const HelicopterController&) = default;

  // The player's helicopter (the last one created); the enemies' target.
  static HelicopterController* Instance() { return instance_->get(); }

  float Health = 100;
  eng::Ref<eng::AudioSource> audioSource;  // engine sound; its pitch follows the engine force
  eng::Ref<eng::Rigidbody> HelicopterModel;
  eng::Ref<HeliRotorController> MainRotorController;
  eng::Ref<HeliRotorController> SubRotorController;
  eng::LayerMask GroundMaskLayer{1u};  // what the lift ray measures the height against

  float TurnForce = 3;
  float ForwardForce = 10;  // replaced by Speed at the first frame
  float ForwardTiltForce = 20;
  float TurnTiltForce = 30;
  float EffectiveHeight = 100;
  float Speed = 20;
  float turnTiltForcePercent = 1.5f;

  eng::Ref<eng::ParticleSystem> Particle_Motor_Left;
  eng::Ref<eng::ParticleSystem> Particle_Motor_Right;
  eng::Ref<eng::Transform> CamTarget;  // what the follow camera chases
  eng::Ref<eng::GameObject> HelicopterExplosionParticle;  // template

  // Flight state.
  eng::Vec2 hMove{0};  // stick: x turn, y forward
  eng::Vec2 hTilt{0};  // current tilt in degrees: x roll, y pitch
  float hTurn = 0;     // current yaw torque factor
  bool IsOnGround = false;
  float groundCheckDistance = 2;

  float EngineForce() const { return engineForce_; }
  // Spins the rotors (main 80 x, tail 40 x) and pitches the engine sound (v / 40, at most 1.2).
  void SetEngineForce(float v);
  // The throttle (the slider's value). Nothing on an empty tank.
  void MotorUpdate(float value);
  // Reads the stick and the throttle keys; run by the physics step.
  void InputProcess();
  // At 0 health the tank empties and its HUD hides: the throttle is dead from then on.
  void GetDamage(int damage);

  // The last hit of the lift ray.
  float DistanceToGround() const { return distanceToGround_; }
  eng::Vec3 PointToGround() const { return pointToGround_; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& c) override;

 private:
  void LiftProcess();
  void MoveProcess();
  void TiltProcess();
  void Explode();
  float engineForce_ = 0;
  float distanceToGround_ = 0;
  eng::Vec3 pointToGround_{0};
  bool exploded_ = false;
  static eng::Static<eng::Ref<HelicopterController>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<HelicopterController>> HelicopterController::instance_;

}  // namespace Rotavel
