#pragma once
// Effects of a character: footsteps, jumps, landings, hurt and hit effects, death and
// resurrection, spawned from the pool when the character's motor and hits report them.
#include "characters/effects/base_effects.h"
#include "characters/motor/motor_listeners.h"

namespace Ostrim {

class CharacterMotor;
struct Hit;

class CharacterEffects final : public BaseEffects, public IPhysicsListener, public IHealthListener {
  ENG_COMPONENT(CharacterEffects)
  CharacterEffects() = default;
  CharacterEffects(const CharacterEffects&) = default;

  // Effect templates; any may be empty.
  eng::Ref<eng::GameObject> Step, Land, Death, Resurrection, Jump, Hurt, Block, Hit, BigHit;
  // A taken hit of at least this damage shows BigHit instead of Hit.
  float BigDamageThreshold = 50;

  // Hurt sounds and landings repeat at most this often.
  static constexpr float kHurtInterval = 0.5f;
  static constexpr float kLandInterval = 0.4f;

  void OnFootstep(const eng::Vec3& position) override;
  void OnLand() override;
  void OnJump() override;
  void OnDead() override;
  void OnResurrect() override;
  // Reached by message from the character: a hit it took, and one it blocked.
  void OnTakenHit(const Ostrim::Hit& hit);
  void OnBlock(const Ostrim::Hit& hit);

  void Awake() override;
  void LateUpdate() override;

 private:
  bool IsAlive() const;

  eng::Transient<eng::Ref<CharacterMotor>> motor_;
  eng::Transient<float> hurtSoundTimer_;
  eng::Transient<float> fallSoundTimer_;
};

}  // namespace Ostrim
