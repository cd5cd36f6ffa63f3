/*
 * Turns the operands of each extension into input for the actor, one Update call at a time, and
 * does nothing when the state has no actor. Moves go out either as a direction through Steer or as
 * a destination through InputMoveTo, and turns become a point to look at through LookAlong.
 * BurstFireExtension alone keeps values between calls, in its ExtensionState; the others decide
 * afresh from the current state. The registrations at the end give each class the ExtensionClass
 * that BaseExtension::GetClass looks up.
 */
#include "ai_graph/extensions/extensions.h"

#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/expression_util.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/weapons/weapons.h"
#include "engine/core/time.h"

namespace Ostrim::AI {

using expr::SelfPosition;
using expr::Unit;

namespace {

// The movement magnitude of a speed: walk 0.5, sprint 2, run and anything else 1.
float SpeedFactor(State& state, const Value& speed) {
  switch (state.Dereference(speed).Int()) {
    case static_cast<int>(CharacterSpeed::Walk): return 0.5f;
    case static_cast<int>(CharacterSpeed::Sprint): return 2.0f;
    default: return 1.0f;
  }
}

// Passes a bare direction and magnitude to the actor, for moves that have no destination to give
// to InputMoveTo.
void Steer(Ostrim::Actor& actor, const eng::Vec3& direction, float factor) {
  actor.InputMovement(CharacterMovement(direction, factor, 0, false));
}

// InputLook takes a point, so the direction is laid off from the character's own position: from
// (5, 0, 0) along (0, 0, 1) the point is (5, 0, 100).
void LookAlong(Ostrim::Actor& actor, State& state, const eng::Vec3& direction) {
  actor.InputLook(SelfPosition(state) + direction * 100.0f);
}

// Block or strike with a melee weapon in hand; take it in hand first.
template <class Use>
void WithMelee(Ostrim::Actor& actor, Use&& use) {
  WeaponDescription weapon = actor.Weapon();
  if (!weapon.HasMelee()) return;
  // Until the weapon is in hand, each call only asks to equip it. The strike or block comes in a
  // later call that finds it equipped, so no progress needs storing.
  if (actor.IsEquipped()) use();
  else actor.InputEquip();
}

}  // namespace

void AimExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) actor->InputAim(state.GetPosition(Target));
}

void TurnExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) LookAlong(*actor, state, state.GetDirection(Direction));
}

// Own position minus the point gives the direction away from it. TurnTowardsExtension subtracts
// the other way round.
void TurnFromExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor())
    LookAlong(*actor, state, Unit(SelfPosition(state) - state.GetPosition(Position)));
}

void TurnTowardsExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor())
    LookAlong(*actor, state, Unit(state.GetPosition(Position) - SelfPosition(state)));
}

void BlockExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) WithMelee(*actor, [&] { actor->InputBlock(); });
}

void HitExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) WithMelee(*actor, [&] { actor->InputMelee(); });
}

void FireExtension::Update(State& state, int, ExtensionState&) {
  Ostrim::Actor* actor = state.Actor();
  // Without a gun there is nothing to equip either, so this test comes before the one for a weapon
  // in hand.
  if (!actor || !actor->Weapon().Gun()) return;
  if (actor->IsEquipped()) actor->InputFireAvoidFriendly(state.GetPosition(Target));
  else actor->InputEquip();
}

void BurstFireExtension::Update(State& state, int, ExtensionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return;
  // Comes before the gun checks, so the actor keeps aiming while it has no gun, draws one or
  // reloads. The later fire call passes no target because the aim is already set here.
  actor->InputAim(state.GetPosition(Target));
  const BaseGun* gun = actor->Weapon().Gun();
  if (!gun) return;
  if (!actor->IsEquipped()) {
    actor->InputEquip();
    return;
  }
  const bool loaded = gun->LoadedBulletsLeft > 0;
  // Dry, with nothing to load and no reload running: nothing to count toward.
  if (!loaded && !gun->CanLoad() && !actor->IsReloading()) return;
  // Reached only with the gun in hand and something to fire or load, so time spent drawing the
  // weapon does not count toward a burst or a pause.
  values.Time += eng::Time::deltaTime();
  if (values.Count % 2 != 0) {
    if (!loaded) {
      // Time is not reset here, so the seconds already spent in the burst count toward the pause
      // that follows.
      ++values.Count;  // an emptied magazine ends the burst
      return;
    }
    // The frame that ends the burst still fires, because the input below follows this test. With
    // frames of 0.25 s and a Duration of 1, Time passes 0.25, 0.5, 0.75 and 1.0, and the fifth
    // frame at 1.25 switches to the pause, giving five frames of fire.
    if (values.Time > state.Dereference(Duration).Float()) {
      values.Time = 0;
      ++values.Count;
    }
    actor->InputFireAvoidFriendly();
    return;
  }
  // Asks for a reload only while none is running, so the request is not repeated during the
  // reload.
  if (!loaded && !actor->IsReloading()) actor->InputReload();
  // Both conditions must hold, so a reload longer than Wait stretches the pause. With frames of
  // 0.1 s and a Wait of 0.25, the third frame at 0.3 ends the pause and firing starts on the next
  // one.
  if (values.Time > state.Dereference(Wait).Float() && !actor->IsReloading()) {
    values.Time = 0;
    ++values.Count;
  }
}

void CrouchExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) actor->InputCrouch();
}

void MoveExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) Steer(*actor, state.GetDirection(Direction), SpeedFactor(state, Speed));
}

void MoveToExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor()) actor->InputMoveTo(state.GetPosition(Position), SpeedFactor(state, Speed));
}

void MoveFromExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor())
    Steer(*actor, Unit(SelfPosition(state) - state.GetPosition(Position)), SpeedFactor(state, Speed));
}

void MoveTowardsExtension::Update(State& state, int, ExtensionState&) {
  if (Ostrim::Actor* actor = state.Actor())
    Steer(*actor, Unit(state.Dereference(Position).Vector - SelfPosition(state)), SpeedFactor(state, Speed));
}

void MaintainDistanceExtension::Update(State& state, int, ExtensionState&) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return;
  const eng::Vec3 p = SelfPosition(state);
  const eng::Vec3 t = state.GetPosition(Position);
  const float d = glm::length(p - t);
  // Charging is tested first because a distance beyond ChargeDistance is normally beyond
  // MaxDistance too. With the defaults, 7 units sprints in, 4 runs in, 2 gives no input and 0.5
  // walks away. The comparisons are strict, so exactly 6 still follows and exactly 2.5 or 1 rests.
  if (state.Dereference(ChargeDistance).Float() < d) {
    actor->InputMoveTo(t, SpeedFactor(state, ChargeSpeed));
  } else if (d > state.Dereference(MaxDistance).Float()) {
    actor->InputMoveTo(t, SpeedFactor(state, FollowSpeed));
  } else if (d < state.Dereference(MinDistance).Float()) {
    // Standing on the point itself gives no way to back away along: no input this frame.
    if (d > 1e-5f) Steer(*actor, (p - t) / d, SpeedFactor(state, AvoidSpeed));
  }
}

}  // namespace Ostrim::AI

// An extension missing from these registrations would be reported as Move with an empty name, the
// fallback in BaseExtension.
OSTRIM_AI_CLASS(AimExtension, Extension) { return Marks().Extension(ExtensionClass::Aim); }
OSTRIM_AI_CLASS(TurnExtension, Extension) { return Marks().Extension(ExtensionClass::Aim); }
OSTRIM_AI_CLASS(TurnFromExtension, Extension) { return Marks().Extension(ExtensionClass::Aim); }
OSTRIM_AI_CLASS(TurnTowardsExtension, Extension) { return Marks().Extension(ExtensionClass::Aim); }
// Block and Hit give no aim input, so they count as Fire alone. The two gun extensions below also
// take a target, hence AimAndFire.
OSTRIM_AI_CLASS(BlockExtension, Extension) { return Marks().Extension(ExtensionClass::Fire); }
OSTRIM_AI_CLASS(HitExtension, Extension) { return Marks().Extension(ExtensionClass::Fire); }
OSTRIM_AI_CLASS(FireExtension, Extension) { return Marks().Extension(ExtensionClass::AimAndFire); }
OSTRIM_AI_CLASS(BurstFireExtension, Extension) { return Marks().Extension(ExtensionClass::AimAndFire); }
OSTRIM_AI_CLASS(CrouchExtension, Extension) { return Marks().Extension(ExtensionClass::Crouch); }
OSTRIM_AI_CLASS(MoveExtension, Extension) { return Marks().Extension(ExtensionClass::Move); }
OSTRIM_AI_CLASS(MoveToExtension, Extension) { return Marks().Extension(ExtensionClass::Move); }
OSTRIM_AI_CLASS(MoveFromExtension, Extension) { return Marks().Extension(ExtensionClass::Move); }
OSTRIM_AI_CLASS(MoveTowardsExtension, Extension) { return Marks().Extension(ExtensionClass::Move); }
OSTRIM_AI_CLASS(MaintainDistanceExtension, Extension) { return Marks().Extension(ExtensionClass::Move); }
