#pragma once
// The record of a hit and its delivery. Guns, projectiles, grenades and melee weapons hand a
// hit to every component of the object they hit by the operation name "OnHit"; whoever cares
// (the motor's reaction, health, effects, a behaviour-graph driver, a body part passing it on
// to its character) registers an "OnHit" operation.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

enum class HitType { Bullet = 0, Melee = 1, Explosion = 2 };

struct Hit {
  eng::Vec3 Position{0};
  eng::Vec3 Normal{0};
  float Damage = 0;
  eng::Ref<eng::GameObject> Attacker;
  eng::Ref<eng::GameObject> Target;
  HitType Type = HitType::Bullet;
  float ReactionDelay = 0;  // seconds the target waits before it reacts
  eng::Vec3 Direction{0, 0, 1};  // the way the hit travels
  int WeaponType = -1;           // WeaponType of the attacker's weapon, -1 for none

  bool IsMelee() const { return Type == HitType::Melee; }
};

// Sends the hit by "OnHit" to every component of `target`, with `Target` set to it.
void DeliverHit(eng::GameObject& target, Hit hit);

// A collider of a character's body that is not on the character's own object: hits on it go
// on to the components of the character that owns it (the nearest ancestor with a motor
// unless Owner names it).
class BodyPart final : public eng::Component {
  ENG_COMPONENT(BodyPart)
  eng::Ref<eng::GameObject> Owner;

  eng::GameObject* OwnerObject() const;
  void OnHit(const Hit& hit);
};

}  // namespace Ostrim
