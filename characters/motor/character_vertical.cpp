/*
 * Casts a ray down through the character's feet and keeps the hits, from which the ground is
 * picked until the next cast.
 */
#include "characters/motor/character_vertical.h"

#include "characters/actors/layers.h"

namespace Ostrim {

int CharacterVertical::Cast() {
  const eng::Vec3 origin = transform().position() + eng::vec3::up * Offset;
  count_ = eng::Physics::RaycastNonAlloc(origin, eng::vec3::down, *hits_, Offset + Threshold,
                                         Layers::Mask(Layers::Geometry), eng::QueryTriggerInteraction::Collide);
  return count_;
}

const eng::RaycastHit* CharacterVertical::GroundHit() const {
  for (int i = 0; i < count_; ++i) {
    const eng::RaycastHit& h = (*hits_)[static_cast<size_t>(i)];
    // Cast also collects triggers, so a trigger volume above the floor must be passed over here.
    if (!h.collider || h.collider->isTrigger) continue;
    if (h.collider->transform().IsChildOf(transform())) continue;
    return &h;
  }
  return nullptr;
}

}  // namespace Ostrim
