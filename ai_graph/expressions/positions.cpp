/*
 * Expressions that turn objects and positions into points, directions, distances and range tests.
 * Most position operands go through State::GetPosition, while the object expressions read the
 * scene object itself and answer the zero vector when there is none. The character's own place
 * comes from SelfPosition, so the relative expressions share one reference point. GetPositions and
 * AveragePosition share one walk over the Objects list, and GetPositions keeps its result in the
 * State under the node's id.
 */
#include "ai_graph/expressions/positions.h"

#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/expression_util.h"
#include "characters/actors/actor.h"
#include "characters/actors/actors.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/util.h"

namespace Ostrim::AI {

using namespace expr;

namespace {

// Every existing object among the flattened entries, and of the object arrays among them.
template <class Visit>
void ForEachObjectPosition(State& state, const List& objects, Visit&& visit) {
  // With the false flag an object array arrives as one value, so its elements are walked here. An
  // object listed twice is visited twice.
  addUnknownArray(state, objects.get(), SizeOf(objects), false, [&](const Value& v) {
    if (v.Type == ValueType::SceneObject) {
      if (const eng::GameObject* o = v.SceneObject()) visit(o->transform().position());
    } else if (v.Type == ValueType::Array && v.SubType == ValueType::SceneObject && v.Array) {
      // Only the counted part of the storage belongs to the array, and the count is held to the
      // storage length so the index stays inside it.
      const int count = std::min(v.Count(), static_cast<int>(v.Array->size()));
      for (int i = 0; i < count; ++i)
        if (const eng::GameObject* o = (*v.Array)[static_cast<size_t>(i)].SceneObject()) visit(o->transform().position());
    }
  });
}

// Shared by the two top-position expressions, which differ only in the standing flag. The height
// of an actor matters only for objects that Actors knows; others answer their plain position.
Value TopOf(State& state, const Value& object, bool standing) {
  const eng::GameObject* o = state.Dereference(object).SceneObject();
  if (!o) return Value(eng::Vec3(0.0f));
  if (const BaseActor* a = Actors::Get(o)) return Value(standing ? a->StandingTopPosition() : a->TopPosition());
  return Value(o->transform().position());
}

}  // namespace

Value GetPosition::Evaluate(int, State& state) {
  // The object is read directly, so an operand holding a plain vector has no object and gives the
  // zero vector.
  const eng::GameObject* o = state.Dereference(Object).SceneObject();
  return Value(o ? o->transform().position() : eng::Vec3(0.0f));
}
std::string GetPosition::GetText(const Brain& brain) const { return CallText(brain, "GetPosition", Object); }

Value GetTopPosition::Evaluate(int, State& state) { return TopOf(state, Object, false); }
std::string GetTopPosition::GetText(const Brain& brain) const { return CallText(brain, "GetTopPosition", Object); }
Value GetStandingTopPosition::Evaluate(int, State& state) { return TopOf(state, Object, true); }
std::string GetStandingTopPosition::GetText(const Brain& brain) const {
  return CallText(brain, "GetStandingTopPosition", Object);
}

Value GroundPositionAt::Evaluate(int, State& state) {
  eng::Vec3 p = state.GetPosition(Position);
  // The call moves p in place, so it works on a local copy and the operand stays as it was.
  AIUtil::GetClosestStandablePosition(p);
  return Value(p);
}
std::string GroundPositionAt::GetText(const Brain& brain) const { return CallText(brain, "GroundPositionAt", Position); }

Value GetPositions::Evaluate(int id, State& state) {
  // The 2 is a starting length, not a limit. With a storage of two, the third position makes
  // Value::Add move to a longer one, which is why storage is a variable that Add can replace.
  std::shared_ptr<ValueArray> storage = state.GetArray(id, 2);
  int count = 0;
  ForEachObjectPosition(state, Objects, [&](const eng::Vec3& p) { Value::Add(storage, count, Value(p)); });
  state.Arrays[id] = storage;  // appending may have replaced a full storage by a longer one
  // The count goes with the storage because the storage can be longer than the number of positions
  // found.
  return Value(storage, count, ValueType::Vector3);
}

Value AveragePosition::Evaluate(int, State& state) {
  eng::Vec3 sum(0.0f);
  int n = 0;
  ForEachObjectPosition(state, Objects, [&](const eng::Vec3& p) {
    sum += p;
    ++n;
  });
  // n counts visited objects only, so missing ones do not weigh in: x positions 2 and 6 beside a
  // missing object give 8 / 2 = 4.
  return Value(sum / static_cast<float>(n));
}

// The vector runs from the character to the target; DirectionFrom swaps the two terms and so
// points away from the target.
Value DirectionTo::Evaluate(int, State& state) { return Value(Unit(state.GetPosition(Target) - SelfPosition(state))); }
std::string DirectionTo::GetText(const Brain& brain) const { return CallText(brain, "DirectionTo", Target); }
Value DirectionFrom::Evaluate(int, State& state) {
  return Value(Unit(SelfPosition(state) - state.GetPosition(Target)));
}
std::string DirectionFrom::GetText(const Brain& brain) const { return CallText(brain, "DirectionFrom", Target); }

Value RelativeDirection::Evaluate(int, State& state) {
  const Ostrim::Actor* actor = state.Actor();
  // Without an actor there is no look target, so the world's forward stands in and the eight
  // directions still have a frame.
  const eng::Vec3 f = actor ? Unit(actor->BodyLookTarget() - SelfPosition(state)) : eng::vec3::forward;
  // Not normalised: it shrinks as the look tilts up or down, and vanishes looking straight up.
  const eng::Vec3 r = glm::cross(eng::vec3::up, f);
  // The codes go round in eighths of a turn, starting ahead and passing through r first. With up
  // (0, 1, 0) and f (0, 0, 1), r is (1, 0, 0), so code 1 lies halfway between x and z and code 4
  // is (0, 0, -1).
  switch (state.Dereference(Direction).Int()) {
    // The sum of two perpendicular unit vectors is about 1.41 long, so the diagonals are brought
    // back to unit length.
    case 1: return Value(Unit(r + f));
    case 2: return Value(r);
    case 3: return Value(Unit(r - f));
    case 4: return Value(-f);
    case 5: return Value(Unit(-f - r));
    case 6: return Value(-r);
    case 7: return Value(Unit(f - r));
    // Code 0 and any code outside 1 to 7 mean straight ahead.
    default: return Value(f);
  }
}
std::string RelativeDirection::GetText(const Brain& brain) const {
  return CallText(brain, "RelativeDirection", Direction);
}

Value Distance::Evaluate(int, State& state) {
  // The operands are only dereferenced, whereas DistanceTo takes its target through
  // State::GetPosition.
  return Value(glm::length(state.Dereference(A).Vector - state.Dereference(B).Vector));
}
std::string Distance::GetText(const Brain& brain) const { return CallText(brain, "Distance", A, B); }

Value DistanceTo::Evaluate(int, State& state) {
  return Value(glm::length(state.GetPosition(Target) - SelfPosition(state)));
}
std::string DistanceTo::GetText(const Brain& brain) const { return CallText(brain, "DistanceTo", Target); }

Value IsWithinRange::Evaluate(int, State& state) {
  const float d = glm::length(SelfPosition(state) - state.GetPosition(Position));
  const float lo = state.Dereference(Min).Float();
  const float hi = state.Dereference(Max).Float();
  // Both ends are included: with the default 0 to 10, a distance of exactly 10 passes. If Min is
  // above Max, no distance does.
  return Value(lo <= d && d <= hi);
}
std::string IsWithinRange::GetText(const Brain& brain) const { return CallText(brain, "IsWithinRange", Position); }

Value Raycast::Evaluate(int, State& state) {
  const eng::Vec3 origin = state.GetPosition(Origin);
  const eng::Vec3 target = state.GetPosition(Target);
  const float minDistance = state.Dereference(MinDistance).Float();
  // The character's object is passed along only when the State has an actor; otherwise the call
  // gets null.
  return Value(Util::GetClosestStaticHit(origin, target, minDistance, state.Actor() ? state.Object() : nullptr));
}

}  // namespace Ostrim::AI

OSTRIM_AI_CLASS(GetPosition, Expression) { return Marks().Folder("Position"); }
OSTRIM_AI_CLASS(GetTopPosition, Expression) { return Marks().Folder("BaseActor"); }
OSTRIM_AI_CLASS(GetStandingTopPosition, Expression) { return Marks().Folder("BaseActor"); }
OSTRIM_AI_CLASS(GroundPositionAt, Expression) { return Marks().Folder("Position"); }
OSTRIM_AI_CLASS(GetPositions, Expression) { return Marks().Folder("Position"); }
// AveragePosition is filed under Array, beside Average, and not under Position like GetPositions.
OSTRIM_AI_CLASS(AveragePosition, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(DirectionTo, Expression) { return Marks().Folder("Direction"); }
OSTRIM_AI_CLASS(DirectionFrom, Expression) { return Marks().Folder("Direction"); }
OSTRIM_AI_CLASS(RelativeDirection, Expression) { return Marks().Folder("Direction"); }
OSTRIM_AI_CLASS(Distance, Expression) { return Marks().Folder("Distance"); }
OSTRIM_AI_CLASS(DistanceTo, Expression) { return Marks().Folder("Distance"); }
OSTRIM_AI_CLASS(IsWithinRange, Expression) { return Marks().Folder("Distance"); }
OSTRIM_AI_CLASS(Raycast, Expression) { return Marks().Folder("Raycasting"); }
