/*
 * Turns speed and facing parameters into actor inputs and answers when a point is reached and
 * which way it lies. The functions keep no state of their own, so an action can call them afresh
 * each frame with the values just read.
 */
#include "ai_graph/actions/action_util.h"

#include <cmath>

#include "characters/actors/actor.h"

namespace Ostrim::AI::ActionUtil {

float SpeedFactor(CharacterSpeed speed) {
  switch (speed) {
    case CharacterSpeed::Walk: return 0.5f;
    case CharacterSpeed::Sprint: return 2.0f;
    default: return 1.0f;
  }
}

float SpeedFactor(State& state, const Value& speed) { return SpeedFactor(state.Dereference(speed).Speed()); }

void FaceAlong(State& state, const Value& facing, const eng::Vec3& forward) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return;
  eng::Vec3 d;
  // InputLook is given a point, so the direction is carried 100 units out from the actor's
  // position.
  if (state.GetFacing(facing, forward, d)) actor->InputLook(actor->transform().position() + d * 100.0f);
}

void Face(State& state, const Value& facing) {
  if (Ostrim::Actor* actor = state.Actor()) FaceAlong(state, facing, actor->MoveDirection());
}

bool HasArrived(const eng::Vec3& actor, const eng::Vec3& point) {
  if (std::abs(actor.y - point.y) > 1.0f) return false;
  const float dx = actor.x - point.x, dz = actor.z - point.z;
  return dx * dx + dz * dz < 0.3f * 0.3f;
}

bool HasArrived(const Actor& actor, const eng::Vec3& point) { return HasArrived(actor.transform().position(), point); }

eng::Vec3 DirectionTo(const eng::Vec3& from, const eng::Vec3& to) {
  const eng::Vec3 d = to - from;
  const float l = glm::length(d);
  // The length guard keeps coinciding points from dividing by zero.
  return l > 1e-5f ? d / l : eng::Vec3(0.0f);
}

eng::Vec3 PositionOf(const Actor& actor) { return actor.transform().position(); }

}  // namespace Ostrim::AI::ActionUtil
