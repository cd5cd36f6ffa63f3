/*
 * Keeps a character's health between 0 and MaxHealth, with damage, healing and regeneration going
 * through Apply, which tells the motor about death and revival.
 */
#include "characters/health/character_health.h"

#include "characters/motor/character_motor.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"

namespace Ostrim {

ENG_OP(CharacterHealth, OnHit);

void CharacterHealth::Deal(float damage) {
  if (!IsTakingDamage) return;
  Apply(Health - damage * DamageMultiplier);
}

void CharacterHealth::OnHit(const Hit& hit) {
  if (hit.Attacker && hit.Attacker.get() == &gameObject()) return;
  const auto* motor = GetComponent<CharacterMotor>();
  Deal(hit.Damage * (motor ? motor->DamageMultiplier : 1.0f));
}

void CharacterHealth::Heal(float amount) { Apply(Health + amount); }

void CharacterHealth::Update() {
  // Needs Health above 0, so regeneration cannot revive the dead; Heal can.
  if (Regeneration > 0 && Health > 0 && Health < MaxHealth) Apply(Health + Regeneration * eng::Time::deltaTime());
}

void CharacterHealth::Apply(float newHealth) {
  const float before = Health;
  Health = eng::Clamp(newHealth, 0.0f, MaxHealth);
  auto* motor = GetComponent<CharacterMotor>();
  if (!motor) return;
  // Testing the old value reports a death once, even if more hits land at 0.
  if (Health <= 0 && before > 0) motor->Die();
  else if (Health > 0 && !motor->IsAlive) motor->Resurrect();
}

}  // namespace Ostrim
