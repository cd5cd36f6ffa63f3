/*
 * Expressions of a brain graph that draw chances, reduce or search lists, test objects, read
 * animator parameters and store values. An Evaluate resolves its operands through
 * State::Dereference, works on the resulting Value and answers a new Value. The list reducers do
 * not index their entries themselves: addUnknownArray feeds them to a callback, which counts or
 * sums. GetText and GetReturnType work from the Brain alone, so they describe a node without
 * running it. SaveValue is the one expression here that writes to the State, and the entries after
 * the namespace register the classes by folder.
 */
#include "ai_graph/expressions/lists.h"

#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/expression_util.h"
#include "characters/actors/actors.h"
#include "engine/anim/animator.h"
#include "engine/core/random.h"

namespace Ostrim::AI {

using namespace expr;

namespace {

// The known values among the flattened entries.
int CountKnown(State& state, const List& values) {
  // The true flag makes addUnknownArray hand over the elements of typed arrays one by one, where
  // Average passes false and receives such an array whole. Unknown entries are skipped, so the
  // entries 3, Unknown and 7 give 2.
  int c = 0;
  addUnknownArray(state, values.get(), SizeOf(values), true, [&](const Value& v) {
    if (v.Type != ValueType::Unknown) ++c;
  });
  return c;
}

}  // namespace

// ---- random

Value Chance::Evaluate(int, State& state) {
  // The margin is added to the draw, so a Fraction of 0 fails even when the draw is exactly 0.
  // With a Fraction of 0.25, a draw of 0.1 succeeds and one of 0.6 fails.
  const float f = state.Dereference(Fraction).Float();
  const float r = eng::Random::Range(0.0f, 1.0f);
  return Value(r + kEpsilon <= f);
}
std::string Chance::GetText(const Brain& brain) const { return CallText(brain, "Chance", Fraction); }

Value ChanceConditional::Evaluate(int, State& state) {
  // Drawing before Chance is resolved fixes the order of random numbers, which matters when the
  // Chance operand is itself a random expression.
  const float r = eng::Random::Range(0.0f, 1.0f);
  const float c = state.Dereference(Chance).Float();
  // IfGreater belongs to a draw that falls under Chance: with Chance at 0.7, a draw of 0.2 takes
  // IfGreater and one of 0.9 takes IfLesser. The other branch is not evaluated, so a SaveValue
  // inside it stores nothing.
  return state.Dereference(r + kEpsilon <= c ? IfGreater : IfLesser);
}
std::string ChanceConditional::GetText(const Brain& brain) const {
  // Chance here is the operand of this class, which hides the class of the same name.
  return Chance.GetText(brain) + " ? " + IfGreater.GetText(brain) + " : " + IfLesser.GetText(brain);
}
// The announced type follows IfGreater alone; an IfLesser of another type does not show in it.
ValueType ChanceConditional::GetReturnType(const Brain& brain) const { return brain.GetValueType(IfGreater); }

Value Random::Evaluate(int, State& state) {
  // The bounds go to the generator in the order given; they are neither sorted nor compared here.
  const float lo = state.Dereference(Min).Float();
  const float hi = state.Dereference(Max).Float();
  return Value(eng::Random::Range(lo, hi));
}
std::string Random::GetText(const Brain& brain) const { return CallText(brain, "Random", Min, Max); }

// ---- lists

Value Average::Evaluate(int, State& state) {
  // The sum is kept as three components whatever the entries are, and kind remembers how wide the
  // answer has to be. It starts at Float, the narrowest kind accepted.
  eng::Vec3 sum(0.0f);
  int n = 0;
  ValueType kind = ValueType::Float;
  auto add = [&](const Value& v) {
    // Entries that are not numeric are left out of both the sum and n, so they do not pull the
    // mean toward zero.
    if (v.Type != ValueType::Float && v.Type != ValueType::Vector2 && v.Type != ValueType::Vector3) return false;
    kind = Promote(kind, v.Type);
    // A Float spreads over all three components. Float 2 with Vector3 (4, 6, 8) sums to (6, 8,
    // 10), and the mean over two entries is (3, 4, 5).
    if (v.Type == ValueType::Float) sum += eng::Vec3(v.Vector.x);
    else if (v.Type == ValueType::Vector2) sum += eng::Vec3(v.Vector.x, v.Vector.y, 0.0f);
    else sum += v.Vector;
    ++n;
    return true;
  };
  addUnknownArray(state, Values.get(), SizeOf(Values), false, [&](const Value& v) {
    if (v.Type != ValueType::Array) {
      add(v);
      return;
    }
    const ValueType sub = v.SubType;
    // Arrays of other kinds are dropped before Promote, so they leave the kind of the answer
    // alone.
    if (sub != ValueType::Float && sub != ValueType::Vector2 && sub != ValueType::Vector3) return;
    // A typed array raises the kind as one of its elements would, even when it is empty;
    // its elements count as their element kind, taken as stored.
    kind = Promote(kind, sub);
    // The count and the storage length can differ, so the smaller one bounds the loop: a count of
    // 5 over a storage of 3 reads 3 elements.
    const int count = v.Array ? std::min(v.Count(), static_cast<int>(v.Array->size())) : 0;
    for (int i = 0; i < count; ++i) {
      Value e = (*v.Array)[i];
      // Only the local copy is retyped; the shared storage keeps its own type tags.
      e.Type = sub;
      add(e);
    }
  });
  const float fn = static_cast<float>(n);
  // The division is done on the full vector, and the promoted kind decides the form in which
  // ByKind answers it.
  return ByKind(kind, sum / fn);
}
std::string Average::GetText(const Brain& brain) const {
  // The size test comes first, so Values is dereferenced only when it holds two entries.
  if (SizeOf(Values) == 2) return CallText(brain, "Average", (*Values)[0], (*Values)[1]);
  return InfixText(brain, Values, "Average", "", "Average");
}
ValueType Average::GetReturnType(const Brain& brain) const { return PromoteList(brain, Values); }

Value Count::Evaluate(int, State& state) { return Value(static_cast<float>(CountKnown(state, Values))); }
// A list that holds nothing but Unknown entries counts as empty. IsNotEmpty is the exact opposite,
// since both use the same count.
Value IsEmpty::Evaluate(int, State& state) { return Value(CountKnown(state, Values) == 0); }
Value IsNotEmpty::Evaluate(int, State& state) { return Value(CountKnown(state, Values) > 0); }

Value Contains::Evaluate(int, State& state) {
  // The operand named Value hides the type inside this class, hence the qualified AI::Value.
  const AI::Value v = state.Dereference(Value);
  const AI::Value a = state.Dereference(Array);
  // Without storage there is nothing to scan and the answer is false. Otherwise the first equal
  // element ends the search.
  if (a.Array)
    for (const AI::Value& e : *a.Array)
      if (e.IsEqual(v)) return AI::Value(true);
  return AI::Value(false);
}
std::string Contains::GetText(const Brain& brain) const { return CallText(brain, "Contains", Value); }

Value IndexOf::Evaluate(int, State& state) {
  const AI::Value v = state.Dereference(Value);
  const AI::Value a = state.Dereference(Array);
  // The lowest match wins: looking for 5 in 3, 5, 5 gives 1. No match and no storage both give -1,
  // which Index in turn treats as outside.
  if (a.Array)
    for (size_t i = 0; i < a.Array->size(); ++i)
      if ((*a.Array)[i].IsEqual(v)) return AI::Value(static_cast<float>(i));
  return AI::Value(-1.0f);
}
std::string IndexOf::GetText(const Brain& brain) const { return CallText(brain, "IndexOf", Value); }

Value Index::Evaluate(int, State& state) {
  const AI::Value a = state.Dereference(Array);
  AI::Value at = state.Dereference(Value);
  // The nudge keeps an index that arithmetic left a hair below a whole number from being cut down
  // to the element before it.
  at.Vector.x += kEpsilon;
  // Int() saturates, so infinite and not-a-number readings land outside the storage.
  const int i = at.Int();
  // The storage pointer is tested first because the size is read through it.
  if (!a.Array || i < 0 || i >= static_cast<int>(a.Array->size())) {
    // Built as a Float zero and then retagged, so the caller gets a value of the element kind
    // rather than an Unknown.
    AI::Value zero(0.0f);
    zero.Type = a.SubType;
    return zero;
  }
  // An element may itself refer to another value, so it is resolved once more before it is
  // answered.
  return state.Dereference((*a.Array)[static_cast<size_t>(i)]);
}
std::string Index::GetText(const Brain& brain) const { return CallText(brain, "Index", Value); }

// ---- objects

Value IsNull::Evaluate(int, State& state) { return Value(state.Dereference(Object).SceneObject() == nullptr); }
std::string IsNull::GetText(const Brain& brain) const { return CallText(brain, "IsNull", Object); }
Value IsNotNull::Evaluate(int, State& state) { return Value(state.Dereference(Object).SceneObject() != nullptr); }
std::string IsNotNull::GetText(const Brain& brain) const { return CallText(brain, "IsNotNull", Object); }
Value IsActor::Evaluate(int, State& state) {
  const eng::GameObject* o = state.Dereference(Object).SceneObject();
  // The null test comes first, so the actor lookup runs only for an existing object.
  return Value(o != nullptr && Actors::Get(o) != nullptr);
}
std::string IsActor::GetText(const Brain& brain) const { return CallText(brain, "IsActor", Object); }

// ---- animator

Value GetAnimatorBool::Evaluate(int, State& state) {
  const eng::Animator* animator = state.Animator();
  // The animator is tested before Name is resolved, so without one the Name operand is not
  // evaluated at all.
  if (!animator) return Value(0.0f);
  return Value(animator->GetBool(state.Dereference(Name).Text));
}
std::string GetAnimatorBool::GetText(const Brain& brain) const { return CallText(brain, "GetAnimatorBool", Name); }
Value GetAnimatorFloat::Evaluate(int, State& state) {
  const eng::Animator* animator = state.Animator();
  if (!animator) return Value(0.0f);
  return Value(animator->GetFloat(state.Dereference(Name).Text));
}
std::string GetAnimatorFloat::GetText(const Brain& brain) const { return CallText(brain, "GetAnimatorFloat", Name); }

// ---- stored values

SaveValue::SaveValue(const Brain& brain, int32_t variable) {
  // The ID is kept even if the brain does not know the variable; Value then stays at its default.
  Variable.ID = variable;
  if (const auto* v = brain.GetVariable(variable)) Value = v->Value;
}

Value SaveValue::Evaluate(int, State& state) {
  const AI::Value v = state.Dereference(Value);
  // An Unknown result leaves the earlier stored value in place, and an ID of 0 or below names no
  // variable to write. The value is answered either way, so the node can sit inside a larger
  // expression.
  if (v.Type != ValueType::Unknown && Variable.ID > 0) state.Values[Variable.ID] = v;
  return v;
}
std::string SaveValue::GetText(const Brain& brain) const { return CallText(brain, "SaveValue", Value); }
// Saving does not change the type, so the node announces that of its operand.
ValueType SaveValue::GetReturnType(const Brain& brain) const { return brain.GetValueType(Value); }

}  // namespace Ostrim::AI

// The entries stand outside the namespace and give each concrete class above its base and its
// folder.
OSTRIM_AI_CLASS(Chance, Expression) { return Marks().Folder("Random"); }
OSTRIM_AI_CLASS(ChanceConditional, Expression) { return Marks().Folder("Random"); }
OSTRIM_AI_CLASS(Random, Expression) { return Marks().Folder("Random"); }
OSTRIM_AI_CLASS(Average, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(Count, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(IsEmpty, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(IsNotEmpty, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(Contains, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(IndexOf, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(Index, Expression) { return Marks().Folder("Array"); }
OSTRIM_AI_CLASS(IsNull, Expression) { return Marks().Folder("Object"); }
OSTRIM_AI_CLASS(IsNotNull, Expression) { return Marks().Folder("Object"); }
OSTRIM_AI_CLASS(IsActor, Expression) { return Marks().Folder("Object"); }
OSTRIM_AI_CLASS(GetAnimatorBool, Expression) { return Marks().Folder("Animator"); }
OSTRIM_AI_CLASS(GetAnimatorFloat, Expression) { return Marks().Folder("Animator"); }
// SaveValue carries no folder mark, unlike the entries above it.
OSTRIM_AI_CLASS(SaveValue, Expression) { return Marks(); }
