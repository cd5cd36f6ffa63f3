/*
 * Sends one movement input per frame from parameters read in that same frame. The steering actions
 * share one update: a subclass supplies the direction, speed, facing and optional distance, and
 * the base adds up progress in the ActionState until that distance is covered. The others need no
 * stored progress: they compare the actor's position with the target directly, or simply repeat
 * their input for as long as they are updated.
 */
#include "ai_graph/actions/movement.h"

#include "ai_graph/actions/action_util.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"

namespace Ostrim::AI {

using namespace ActionUtil;

namespace {
eng::Vec3 Self(State& state) { return state.Actor() ? PositionOf(*state.Actor()) : eng::Vec3(0.0f); }
}  // namespace

// The first Update measures its step from this position, so it must be the actor's own and not a
// leftover.
void SteeringAction::Enter(State& state, int /*layer*/, ActionState& values) { values.Position = Self(state); }

AIResult SteeringAction::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  const eng::Vec3 d = SteerDirection(state);
  const eng::Vec3 p = PositionOf(*actor);
  // Only the part of the last step that lies along the current direction counts. With d = (1, 0,
  // 0) a step of (0.3, 0, 0.4) adds 0.3, not its length 0.5, and being pushed backwards subtracts.
  values.Covered += glm::dot(d, p - values.Position);
  values.Position = p;
  const float s = SpeedFactor(state, SpeedParameter());
  FaceAlong(state, FacingParameter(), d);
  actor->InputMovement(CharacterMovement(d, s, 0, false));
  const Value* distance = DistanceParameter();
  // Without a distance parameter the action holds for good. The input above has already been sent,
  // so the frame that finishes still moves the actor.
  if (!distance || values.Covered < state.Dereference(*distance).Float()) return AIResult::Hold(0);
  return AIResult::Finish();
}

eng::Vec3 Move::SteerDirection(State& state) { return state.GetDirection(Direction); }
// On the point itself the direction is zero, so such a frame adds no progress and the action keeps
// holding.
eng::Vec3 MoveTowards::SteerDirection(State& state) { return DirectionTo(Self(state), state.GetPosition(Position)); }
eng::Vec3 MoveFrom::SteerDirection(State& state) { return DirectionTo(state.GetPosition(Position), Self(state)); }
eng::Vec3 MoveDistanceFrom::SteerDirection(State& state) {
  return DirectionTo(state.GetPosition(Position), Self(state));
}

std::vector<Field> Move::Fields() {
  return {{"Direction", &Direction}, {"Speed", &Speed}, {"Distance", &Distance}, {"Facing", &Facing}};
}
std::vector<Field> MoveTowards::Fields() {
  return {{"Position", &Position}, {"Speed", &Speed}, {"Distance", &Distance}, {"Facing", &Facing}};
}
std::vector<Field> MoveFrom::Fields() { return {{"Position", &Position}, {"Speed", &Speed}, {"Facing", &Facing}}; }
std::vector<Field> MoveDistanceFrom::Fields() {
  return {{"Position", &Position}, {"Speed", &Speed}, {"Distance", &Distance}, {"Facing", &Facing}};
}
std::vector<Field> MoveTo::Fields() { return {{"Position", &Position}, {"Speed", &Speed}, {"Facing", &Facing}}; }
std::vector<Field> MaintainDistance::Fields() {
  return {{"Position", &Position},     {"MinDistance", &MinDistance}, {"MaxDistance", &MaxDistance},
          {"ChargeDistance", &ChargeDistance}, {"AvoidSpeed", &AvoidSpeed},   {"FollowSpeed", &FollowSpeed},
          {"ChargeSpeed", &ChargeSpeed}, {"Facing", &Facing}};
}

AIResult MoveTo::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  const eng::Vec3 target = state.GetPosition(Position);
  const float s = SpeedFactor(state, Speed);
  Face(state, Facing);
  // Sent before the arrival test, so the finishing frame still carries a move input.
  actor->InputMoveTo(target, s);
  return HasArrived(*actor, target) ? AIResult::Finish() : AIResult::Hold(0);
}

AIResult MaintainDistance::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  const eng::Vec3 target = state.GetPosition(Position);
  Face(state, Facing);
  const eng::Vec3 self = PositionOf(*actor);
  const float dist = glm::length(target - self);
  // The bands are tested from far to near. With the defaults, a distance of 8 charges at factor 2,
  // 4 follows at 1, 2 gives no movement and 0.5 backs off at 0.5. A ChargeDistance at or below
  // MaxDistance leaves no room for the follow band.
  if (dist > state.Dereference(ChargeDistance).Float()) {
    actor->InputMoveTo(target, SpeedFactor(state, ChargeSpeed));
  } else if (dist > state.Dereference(MaxDistance).Float()) {
    actor->InputMoveTo(target, SpeedFactor(state, FollowSpeed));
  } else if (dist < state.Dereference(MinDistance).Float() && dist > 1e-5f) {
    // On the point itself (or a missing object, which reads as the actor's own position)
    // there is no way away from it: no movement that frame.
    actor->InputMovement(CharacterMovement((self - target) / dist, SpeedFactor(state, AvoidSpeed), 0, false));
  }
  return AIResult::Hold(0);
}

AIResult Crouch::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  // The input is repeated each frame the action runs, and the action never ends by itself.
  if (Ostrim::Actor* actor = state.Actor()) actor->InputCrouch();
  return AIResult::Hold(0);
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(Move, Action) { return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch(); }
OSTRIM_AI_CLASS(MoveTowards, Action) { return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch(); }
OSTRIM_AI_CLASS(MoveFrom, Action) { return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch(); }
OSTRIM_AI_CLASS(MoveDistanceFrom, Action) {
  return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch();
}
OSTRIM_AI_CLASS(MoveTo, Action) { return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch(); }
// Registered without exits, in keeping with an Update that returns nothing but Hold.
OSTRIM_AI_CLASS(MaintainDistance, Action) { return Marks().Folder("Move").AllowAimAndFire().AllowCrouch(); }
// Movement is allowed alongside, since this action sends no move input of its own.
OSTRIM_AI_CLASS(Crouch, Action) { return Marks().AllowMove().AllowAimAndFire(); }
