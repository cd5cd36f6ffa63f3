/*
 * Drives the actor's weapons through input requests: drawing and putting away, aiming, firing,
 * reloading, throwing, striking and blocking. Requests are not assumed to work at once, so an
 * Update typically asks, reads the actor's state and holds until that state shows the result. Most
 * actions keep nothing between updates and decide again from the current weapon; BurstFire and
 * ThrowGrenade store their progress in the action's values. The arming classes share one search
 * and supply only the tests for type and family.
 */
#include "ai_graph/actions/weapons.h"

#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/weapon_description.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"
#include "engine/core/time.h"

namespace Ostrim::AI {

namespace {

// Equipped: the node's work is done; otherwise look again next frame.
AIResult Check(Ostrim::Actor& actor) { return actor.IsEquipped() ? AIResult::Finish() : AIResult::Hold(0); }

// Points at the component's own list rather than a copy; null when the actor has no inventory
// component.
std::vector<WeaponDescription>* Inventory(Ostrim::Actor& actor) {
  auto* inventory = actor.GetComponent<CharacterInventory>();
  return inventory ? &inventory->Weapons : nullptr;
}

}  // namespace

// Searches in order of preference: the current weapon if it has the wanted type, an inventory
// weapon of that type, any inventory weapon of the family, then the current weapon if it is of the
// family. GivenTypeOnly cuts out the last two. The search runs again on each update, so it settles
// on the same weapon while the inventory and parameters stay the same.
AIResult ArmAction::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  const WeaponType want = state.Dereference(Weapon).Weapon();
  const bool only = state.Dereference(GivenTypeOnly).Bool();
  WeaponDescription current = actor->Weapon();
  if (!current.IsNull() && IsOfType(current, want)) {
    actor->InputEquip();
    return Check(*actor);
  }
  if (std::vector<WeaponDescription>* list = Inventory(*actor)) {
    for (WeaponDescription& w : *list) {
      if (!IsOfType(w, want)) continue;
      actor->InputEquip(w);
      return Check(*actor);
    }
    // This second pass starts only after the whole list has been checked for the exact type, so an
    // earlier weapon of the family cannot win over a later exact match.
    if (!only) {
      for (WeaponDescription& w : *list) {
        if (!IsOfFamily(w)) continue;
        actor->InputEquip(w);
        return Check(*actor);
      }
    }
  }
  // Last resort: the weapon in hand is of the right family but the wrong type, and the inventory
  // offered nothing.
  if (!only && !current.IsNull() && IsOfFamily(current)) {
    actor->InputEquip();
    return Check(*actor);
  }
  return AIResult::Failure();
}

bool ArmGun::IsOfType(WeaponDescription& weapon, WeaponType type) const {
  return weapon.Gun() && weapon.Gun()->Type == type;
}
bool ArmGun::IsOfFamily(WeaponDescription& weapon) const { return weapon.Gun() != nullptr; }

// Either hand is enough. Each side is checked for null, since a weapon with melee may fill only
// one of them.
bool ArmMelee::IsOfType(WeaponDescription& weapon, WeaponType type) const {
  if (!weapon.HasMelee()) return false;
  if (BaseMelee* left = weapon.LeftMelee(); left && left->Type == type) return true;
  BaseMelee* right = weapon.RightMelee();
  return right && right->Type == type;
}
bool ArmMelee::IsOfFamily(WeaponDescription& weapon) const { return weapon.HasMelee(); }

// A gun already in hand wins over the inventory, whatever its type; otherwise the first gun in the
// list is requested.
AIResult ArmAnyGun::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  WeaponDescription current = actor->Weapon();
  if (!current.IsNull() && current.Gun()) {
    actor->InputEquip();
    return Check(*actor);
  }
  std::vector<WeaponDescription>* list = Inventory(*actor);
  if (!list) return AIResult::Failure();
  for (WeaponDescription& w : *list) {
    if (!w.Gun()) continue;
    // Whether it is equipped is seen through the current weapon on the next update.
    actor->InputEquip(w);
    return AIResult::Hold(0);
  }
  return AIResult::Failure();
}

AIResult Disarm::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  // Without an actor there is nothing to put away, so this finishes where the arming actions fail.
  if (!actor) return AIResult::Finish();
  actor->InputUnequip();
  return actor->IsUnequipped() ? AIResult::Finish() : AIResult::Hold(0);
}

// Holds on every path, so aiming never ends by itself; the target position is read again each
// update and a moving target is followed.
AIResult Aim::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  if (Ostrim::Actor* actor = state.Actor()) actor->InputAim(state.GetPosition(Target));
  return AIResult::Hold(0);
}

// Keeps firing without ever succeeding. It ends itself only by failing: no actor, no gun, or an
// empty magazine with AutoReload off.
AIResult Fire::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  WeaponDescription weapon = actor->Weapon();
  BaseGun* gun = weapon.Gun();
  if (!gun) return AIResult::Failure();
  const eng::Vec3 p = state.GetPosition(Target);
  // A reload in progress is left alone, since the magazine may still read zero until it completes.
  if (gun->LoadedBulletsLeft == 0 && !actor->IsReloading()) {
    if (!state.Dereference(AutoReload).Bool()) return AIResult::Failure();
    actor->InputReload();
  }
  if (!actor->IsReloading()) actor->InputFireAvoidFriendly(p);
  return AIResult::Hold(0);
}

// Alternates waiting and firing, with values.Count as the phase number: even is a wait, odd is a
// burst. Starting from 0 it waits first, becomes 1 for the first burst and 2 for the next wait.
AIResult BurstFire::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  actor->InputAim(state.GetPosition(Target));
  WeaponDescription weapon = actor->Weapon();
  BaseGun* gun = weapon.Gun();
  // An empty gun alone is not a failure; it must also have nothing to load and no reload under
  // way.
  if (!gun || (gun->LoadedBulletsLeft == 0 && !gun->CanLoad() && !actor->IsReloading())) return AIResult::Failure();
  // One clock serves both phases and goes back to zero when Duration or Wait runs out.
  values.Time += eng::Time::deltaTime();
  const int loaded = gun->LoadedBulletsLeft;
  if (values.Count % 2 == 1) {
    if (loaded != 0) {
      if (values.Time > state.Dereference(Duration).Float()) {
        values.Time = 0;
        values.Count += 1;
      }
      // Also reached on the update that closes the burst, so that frame still asks for a shot. No
      // point is passed because the target was given to InputAim above.
      actor->InputFireAvoidFriendly();
    } else {
      values.Count += 1;  // an empty magazine ends the burst at once
    }
  } else {
    if (loaded == 0 && !actor->IsReloading()) actor->InputReload();
    // An empty gun waits for the reload it just asked for, which the actor starts a frame
    // later; otherwise the remaining bursts would pass at once without a shot.
    if (values.Time > state.Dereference(Wait).Float() && !actor->IsReloading() && loaded != 0) {
      values.Time = 0;
      values.Count += 1;
    }
  }
  // The division is between integers, so the result grows only when a burst ends: phases 2 and 3
  // both give 1.
  if (state.Dereference(Count).Float() < static_cast<float>(values.Count / 2)) return AIResultType::Finish;
  return AIResult::Hold(0);
}

// Only a completely empty magazine triggers the request. A gun with 3 rounds left and no reload
// running succeeds at once.
AIResult Reload::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  WeaponDescription weapon = actor->Weapon();
  BaseGun* gun = weapon.Gun();
  if (!gun) return AIResult::Failure();
  if (gun->LoadedBulletsLeft == 0 && !actor->IsReloading()) actor->InputReload();
  if (actor->IsReloading()) return AIResult::Hold(0);
  return gun->LoadedBulletsLeft > 0 ? AIResult::Success() : AIResult::Failure();
}

AIResult ThrowGrenade::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  // The throw is requested once, with the target position read at that moment; later updates only
  // wait. Asking again each update could start further throws.
  if (!values.IsThrowing) {
    actor->InputThrowGrenade(state.GetPosition(Target));
    values.IsThrowing = true;
    return AIResult::Hold(0);
  }
  // The actor counts its pending throw timer as throwing, so this waits for the real throw.
  return actor->IsThrowing() ? AIResult::Hold(0) : AIResult::Success();
}

// Repeats the melee input every update and ends itself only by failing, when the actor or the
// melee weapon is missing.
AIResult Hit::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  WeaponDescription weapon = actor->Weapon();
  if (!weapon.HasMelee()) return AIResult::Failure();
  actor->InputMelee();
  return AIResult::Hold(0);
}

// The block is requested anew on each update for as long as the action runs, under the same
// conditions as Hit.
AIResult Block::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  WeaponDescription weapon = actor->Weapon();
  if (!weapon.HasMelee()) return AIResult::Failure();
  actor->InputBlock();
  return AIResult::Hold(0);
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(ArmGun, Action) {
  return Marks().Folder("Weapon").Success("Success").Failure("Failure").AllowMove().AllowAim().AllowCrouch();
}
OSTRIM_AI_CLASS(ArmMelee, Action) {
  return Marks().Folder("Weapon").Success("Success").Failure("Failure").AllowMove().AllowAim().AllowCrouch();
}
OSTRIM_AI_CLASS(ArmAnyGun, Action) {
  return Marks().Folder("Weapon").Success("Success").Failure("Failure").AllowMove().AllowAim().AllowCrouch();
}
OSTRIM_AI_CLASS(Disarm, Action) { return Marks().Folder("Weapon").Success("Done").AllowMove().AllowAim().AllowCrouch(); }
// Neither Success nor Failure is declared, matching an Update that can only hold.
OSTRIM_AI_CLASS(Aim, Action) { return Marks().Folder("Aim").AllowMove().AllowCrouch(); }
OSTRIM_AI_CLASS(Fire, Action) { return Marks().Folder("Attack").Failure("Can't").AllowMove().AllowCrouch(); }
OSTRIM_AI_CLASS(BurstFire, Action) {
  return Marks().Folder("Attack").Success("Done").Failure("Can't").AllowMove().AllowCrouch();
}
OSTRIM_AI_CLASS(Reload, Action) {
  return Marks().Folder("Attack").Success("Done").Failure("Can't").AllowMove().AllowCrouch();
}
OSTRIM_AI_CLASS(ThrowGrenade, Action) { return Marks().Folder("Attack").Success("Attack").AllowMove().AllowCrouch(); }
// Hit and Block declare Failure alone because their updates either hold or fail.
OSTRIM_AI_CLASS(Hit, Action) { return Marks().Folder("Melee").Failure("Can't").AllowMove().AllowAim().AllowCrouch(); }
OSTRIM_AI_CLASS(Block, Action) { return Marks().Folder("Melee").Failure("Can't").AllowMove().AllowAim().AllowCrouch(); }
