#pragma once
// Health of a character. Reaching 0 kills the character's motor; healing a dead character
// above 0 brings its motor back.
#include "characters/actors/hit.h"
#include "engine/core/component.h"

namespace Ostrim {

class CharacterHealth : public eng::Component {
  ENG_COMPONENT(CharacterHealth)
  float Health = 100;
  float MaxHealth = 100;
  // Health regained per second while alive.
  float Regeneration = 0;
  float DamageMultiplier = 1;
  bool IsTakingDamage = true;

  // Lowers health by damage × DamageMultiplier (while taking damage), clamped to 0..MaxHealth.
  void Deal(float damage);
  // A hit handed to the character: deals its damage times the motor's DamageMultiplier. A hit
  // whose attacker is this character (a blocked strike sent back) deals none.
  void OnHit(const Hit& hit);
  // Raises health, clamped to MaxHealth.
  void Heal(float amount);

  void Update() override;

 private:
  void Apply(float newHealth);
};

}  // namespace Ostrim
