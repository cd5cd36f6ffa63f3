/*
 * Turns or rolls the actor by giving it input again each update until its state shows the result.
 * The turn actions share one Update and differ only in the direction they supply, which is worked
 * out afresh every time. The roll actions fix an angle in Enter, which has to run first, and the
 * shared Update then uses that angle from the action's values.
 */
#include "ai_graph/actions/turn_roll.h"

#include "ai_graph/actions/action_util.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/util.h"

namespace Ostrim::AI {

using namespace ActionUtil;

namespace {
// Falls back to the origin without an actor, because the Enter methods call it with no check of
// their own.
eng::Vec3 Self(State& state) { return state.Actor() ? PositionOf(*state.Actor()) : eng::Vec3(0.0f); }
}  // namespace

AIResult TurnAction::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  const eng::Vec3 d = FaceDirection(state);
  const eng::Vec3 self = PositionOf(*actor);
  const eng::Vec3 current = DirectionTo(self, actor->BodyLookTarget());
  // For unit vectors a dot product of 0.99 is about 8 degrees, so the turn counts as done slightly
  // before exact alignment.
  if (glm::dot(d, current) > 0.99f) return AIResult::SuccessOrHold();
  // The look input takes a point, so the direction is projected 100 units out from the actor.
  actor->InputLook(self + d * 100.0f);
  return AIResult::Hold(0);
}

eng::Vec3 Turn::FaceDirection(State& state) { return state.GetDirection(Direction); }
eng::Vec3 TurnTowards::FaceDirection(State& state) { return DirectionTo(Self(state), state.GetPosition(Position)); }
// The arguments are swapped compared with TurnTowards, giving the direction from the point to the
// character, which leaves its back to the point.
eng::Vec3 TurnFrom::FaceDirection(State& state) { return DirectionTo(state.GetPosition(Position), Self(state)); }

AIResult RollAction::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  // HasStarted separates "not rolling yet" from "no longer rolling". Without it the first update,
  // before the roll begins, would look like the end of one.
  if (!values.HasStarted) {
    if (actor->IsRolling()) values.HasStarted = true;
    else actor->InputRoll(values.Angle);
    return AIResult::Hold(0);
  }
  return actor->IsRolling() ? AIResult::Hold(0) : AIResult::Finish();
}

void Roll::Enter(State& state, int /*layer*/, ActionState& values) {
  values.Angle = Util::HorizontalAngle(state.GetDirection(Direction));
}

void RollTowards::Enter(State& state, int /*layer*/, ActionState& values) {
  values.Angle = Util::HorizontalAngle(state.GetPosition(Position) - Self(state));
}

void RollFrom::Enter(State& state, int /*layer*/, ActionState& values) {
  const eng::Vec3 self = Self(state);
  const eng::Vec3 away = self - state.GetPosition(Position);
  values.Angle = Util::HorizontalAngle(away);
  if (!AIUtil::IsNavigationBlocked(self, self + away)) return;
  // Tries the free directions nearest to straight away first, the negative side before the
  // positive. From 90 degrees it probes 60, 120, 30, 150 and so on up to 150 degrees off; the way
  // straight back to the point is never tried.
  for (int i = 1; i <= kDetours; ++i) {
    for (const float sign : {-1.0f, 1.0f}) {
      const float candidate = values.Angle + sign * kDetourStep * static_cast<float>(i);
      if (!AIUtil::IsNavigationBlocked(self, self + Util::HorizontalVector(candidate))) {
        values.Angle = candidate;
        return;
      }
    }
  }
  // No way is free, so Update must finish without asking for a roll.
  values.IsInvalid = true;
}

AIResult RollFrom::Update(State& state, int layer, ActionState& values) {
  if (values.IsInvalid) return AIResult::Finish();
  return RollAction::Update(state, layer, values);
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(Turn, Action) { return Marks().Folder("Aim").Success("Done").AllowMove().AllowCrouch(); }
OSTRIM_AI_CLASS(TurnTowards, Action) { return Marks().Folder("Aim").Success("Done").AllowMove().AllowCrouch(); }
OSTRIM_AI_CLASS(TurnFrom, Action) { return Marks().Folder("Aim").Success("Done").AllowMove().AllowCrouch(); }
OSTRIM_AI_CLASS(Roll, Action) { return Marks().Folder("Roll").Success("Done"); }
OSTRIM_AI_CLASS(RollTowards, Action) { return Marks().Folder("Roll").Success("Done"); }
// Only a Success label is declared: finding no free way returns the same Finish as a completed
// roll.
OSTRIM_AI_CLASS(RollFrom, Action) { return Marks().Folder("Roll").Success("Done"); }
