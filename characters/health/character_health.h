#pragma once
// Health of a character. Reaching 0 kills the character's motor; healing a dead character
// above 0 brings its motor back.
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
  // Raises health, clamped to MaxHealth.
  void Heal(float amount);

  void Update() override;

 private:
  void Apply(float newHealth);
};

}  // namespace Ostrim
