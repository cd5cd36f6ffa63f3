/*
 * Turns a character's motor callbacks and hit messages into pooled effect spawns at the place of
 * the event. Footsteps, jumps, landings and taken hits are dropped while the motor says the
 * character is dead. Two countdowns, lowered in LateUpdate, space out the hurt and landing
 * effects.
 */
#include "characters/effects/character_effects.h"

#include "characters/motor/character_motor.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"

namespace Ostrim {

ENG_OP(CharacterEffects, OnTakenHit);
ENG_OP(CharacterEffects, OnBlock);

void CharacterEffects::Awake() { *motor_ = GetComponent<CharacterMotor>(); }

// Without a motor nothing says the character is dead.
bool CharacterEffects::IsAlive() const {
  const CharacterMotor* m = motor_->get();
  return !m || m->IsAlive;
}

void CharacterEffects::OnFootstep(const eng::Vec3& position) {
  if (IsAlive()) Instantiate(Step, position);
}

void CharacterEffects::OnLand() {
  if (!IsAlive() || *fallSoundTimer_ > 0) return;
  *fallSoundTimer_ = kLandInterval;
  Instantiate(Land, transform().position());
}

void CharacterEffects::OnJump() {
  if (IsAlive()) Instantiate(Jump, transform().position());
}

void CharacterEffects::OnTakenHit(const Ostrim::Hit& hit) {
  if (!IsAlive()) return;
  // The limit covers Hurt alone: two hits 0.2 s apart spawn one Hurt but two hit effects.
  if (*hurtSoundTimer_ <= 0) {
    *hurtSoundTimer_ = kHurtInterval;
    Instantiate(Hurt, hit.Position);
  }
  if (BigHit && hit.Damage >= BigDamageThreshold)
    Instantiate(BigHit, hit.Position);
  else if (Hit)
    Instantiate(Hit, hit.Position);
}

void CharacterEffects::OnBlock(const Ostrim::Hit& hit) { Instantiate(Block, hit.Position); }

// No IsAlive check here: the motor clears IsAlive before reporting the death, so a check would
// drop the effect.
void CharacterEffects::OnDead() { Instantiate(Death, transform().position()); }

void CharacterEffects::OnResurrect() { Instantiate(Resurrection, transform().position()); }

void CharacterEffects::LateUpdate() {
  BaseEffects::LateUpdate();
  const float dt = eng::Time::deltaTime();
  if (*hurtSoundTimer_ >= 0) *hurtSoundTimer_ -= dt;
  if (*fallSoundTimer_ >= 0) *fallSoundTimer_ -= dt;
}

}  // namespace Ostrim
