/*
 * Passes trigger entry and exit on to the Actor found on the crossing collider's object, through
 * the pair of actor calls that each zone class selects; colliders without an Actor are ignored.
 */
#include "characters/actors/zones.h"

#include "characters/actors/actor.h"
#include "engine/physics/collider.h"

namespace Ostrim {

void SightZone::OnTriggerEnter(eng::Collider& other) {
  if (auto* a = other.GetComponent<Actor>()) Enter(*a);
}

void SightZone::OnTriggerExit(eng::Collider& other) {
  if (auto* a = other.GetComponent<Actor>()) Leave(*a);
}

void DarkZone::Enter(Actor& a) { a.OnEnterDarkness(this); }
void DarkZone::Leave(Actor& a) { a.OnLeaveDarkness(this); }
void LightZone::Enter(Actor& a) { a.OnEnterLight(this); }
void LightZone::Leave(Actor& a) { a.OnLeaveLight(this); }
void GrassZone::Enter(Actor& a) { a.OnEnterGrass(this); }
void GrassZone::Leave(Actor& a) { a.OnLeaveGrass(this); }

}  // namespace Ostrim
