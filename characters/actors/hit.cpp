#include "characters/actors/hit.h"

#include "characters/motor/character_motor.h"
#include "engine/core/ops.h"

namespace Ostrim {

void DeliverHit(eng::GameObject& target, Hit hit) {
  hit.Target = &target;
  target.SendMessage("OnHit", hit);
}

eng::GameObject* BodyPart::OwnerObject() const {
  if (Owner) return Owner.get();
  const eng::Transform* parent = transform().parent();
  if (!parent) return nullptr;
  auto* motor = parent->gameObject().GetComponentInParent<CharacterMotor>(true);
  return motor ? &motor->gameObject() : nullptr;
}

void BodyPart::OnHit(const Hit& hit) {
  eng::GameObject* owner = OwnerObject();
  // The part itself is the owner's object only through a faulty set-up; passing it on would loop.
  if (!owner || owner == &gameObject()) return;
  // The record keeps the part as its target, so listeners can tell where the character was hit.
  owner->SendMessage("OnHit", hit);
}

ENG_OP(BodyPart, OnHit);

}  // namespace Ostrim
