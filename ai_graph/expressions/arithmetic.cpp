/*
 * Computes each expression's Value by resolving its operands through State at the moment of the
 * call. Add, Subtract and Multiply gather into a Vec3 while a kind is promoted beside it, and
 * ByKind then cuts the result down to a Float, Vector2 or Vector3. Max, Min and the ordered
 * comparisons share the Extreme and Chain helpers, which work on Floats. GetReturnType answers
 * without evaluating, and the blocks at the end tie the classes to ClassRegistry.
 */
#include "ai_graph/expressions/arithmetic.h"

#include "ai_graph/class_registry.h"
#include "ai_graph/expressions/expression_util.h"

namespace Ostrim::AI {

using namespace expr;

namespace {

bool IsArithmetic(ValueType t) { return t == ValueType::Float || t == ValueType::Vector2 || t == ValueType::Vector3; }

// Adds (sign +1) or subtracts (-1) an arithmetic operand: a Float counts on every component.
void Accumulate(eng::Vec3& acc, const Value& v, float sign) {
  switch (v.Type) {
    // A Float lies in Vector.x and is spread, so Float 2 plus Vector3 (1, 2, 3) gives (3, 4, 5) in
    // either order.
    case ValueType::Float: acc += eng::Vec3(sign * v.Vector.x); break;
    case ValueType::Vector2:
      acc.x += sign * v.Vector.x;
      acc.y += sign * v.Vector.y;
      break;
    case ValueType::Vector3: acc += sign * v.Vector; break;
    // Other kinds add nothing, and Promote leaves the result kind as it was.
    default: break;
  }
}

// The chained comparisons: every entry a Float, each in `rel` to the one before.
template <class Rel>
Value Chain(State& state, const List& values, Rel rel) {
  const int n = SizeOf(values);
  float previous = 0;
  for (int i = 0; i < n; ++i) {
    const Value v = state.Dereference((*values)[i]);
    // Comes before the comparison, so a single entry that is no Float gives false too.
    if (v.Type != ValueType::Float) return Value(false);
    const float f = v.Float();
    if (i > 0 && !rel(previous, f)) return Value(false);
    previous = f;
  }
  // Reached when no link failed: true for one Float, false for an empty or absent list. With >,
  // the list 5, 3, 1 gets here, while 5, 3, 4 stops at the 4.
  return Value(n > 0);
}

// Max and Min: the running extreme of the Float readings; 0 for no entries.
template <class Better>
Value Extreme(State& state, const List& values, Better better) {
  const int n = SizeOf(values);
  if (n == 0) return Value(0.0f);
  // Starting from the first entry rather than from 0 keeps lists below zero right: Max of -5 and
  // -2 is -2.
  float best = state.Dereference((*values)[0]).Float();
  for (int i = 1; i < n; ++i) {
    const float f = state.Dereference((*values)[i]).Float();
    if (better(f, best)) best = f;
  }
  return Value(best);
}

std::string ExtremeText(const Brain& brain, const List& values, const char* name) {
  const int n = SizeOf(values);
  // Two entries show as a call, Max(a, b), so the empty infix passed below is never put between
  // operands.
  if (n == 2) return CallText(brain, name, (*values)[0], (*values)[1]);
  return InfixText(brain, values, name, "", name);
}

}  // namespace

// ---- arithmetic

Value Add::Evaluate(int, State& state) {
  eng::Vec3 acc(0.0f);
  // Float is the lowest kind, so an empty list gives Float 0. For Float 2 and Vector2 (1, 5), acc
  // goes from (2, 2, 2) to (3, 7, 2), kind becomes Vector2 and ByKind returns (3, 7).
  ValueType kind = ValueType::Float;
  for (int i = 0; i < SizeOf(Values); ++i) {
    const Value v = state.Dereference((*Values)[i]);
    kind = Promote(kind, v.Type);
    Accumulate(acc, v, 1);
  }
  return ByKind(kind, acc);
}
std::string Add::GetText(const Brain& brain) const { return InfixText(brain, Values, "Add", " + ", "Add"); }
// Promotes over the types the brain reports, where Evaluate uses the kinds actually resolved.
ValueType Add::GetReturnType(const Brain& brain) const { return PromoteList(brain, Values); }

Value Subtract::Evaluate(int, State& state) {
  eng::Vec3 acc(0.0f);
  ValueType kind = ValueType::Float;
  for (int i = 0; i < SizeOf(Values); ++i) {
    const Value v = state.Dereference((*Values)[i]);
    kind = Promote(kind, v.Type);
    // A first entry of a kind that is not arithmetic leaves acc at 0, so the rest are subtracted
    // from 0: a Boolean followed by Float 3 gives -3.
    if (i == 0) {
      // The first entry is taken as stored: a Float is not spread over the components.
      if (IsArithmetic(v.Type)) acc = v.Vector;
    } else {
      Accumulate(acc, v, -1);
    }
  }
  return ByKind(kind, acc);
}
// The empty form is spelt as the graphs have always shown it.
std::string Subtract::GetText(const Brain& brain) const {
  return InfixText(brain, Values, "Subtract", " - ", "Subract");
}
ValueType Subtract::GetReturnType(const Brain& brain) const { return PromoteList(brain, Values); }

Value Multiply::Evaluate(int, State& state) {
  eng::Vec3 acc(0.0f);
  ValueType kind = ValueType::Float;
  for (int i = 0; i < SizeOf(Values); ++i) {
    // The neutral factor 1 is set only once there is an entry, so an empty list gives 0, not 1.
    // Float 2 times Vector2 (3, 4) runs through (2, 2, 2) and (6, 8, 2) and returns (6, 8).
    if (i == 0) acc = eng::Vec3(1.0f);
    const Value v = state.Dereference((*Values)[i]);
    kind = Promote(kind, v.Type);
    switch (v.Type) {
      case ValueType::Float: acc *= v.Vector.x; break;
      case ValueType::Vector2:
        acc.x *= v.Vector.x;
        acc.y *= v.Vector.y;
        break;
      case ValueType::Vector3: acc *= v.Vector; break;
      default: break;
    }
  }
  return ByKind(kind, acc);
}
std::string Multiply::GetText(const Brain& brain) const {
  return InfixText(brain, Values, "Multiply", " * ", "Multiply");
}
ValueType Multiply::GetReturnType(const Brain& brain) const { return PromoteList(brain, Values); }

Value Divide::Evaluate(int, State& state) {
  const int n = SizeOf(Values);
  if (n == 0) return Value(0.0f);
  // The whole first entry is kept, so its kind carries through and only Vector changes: Vector2
  // (12, 8) over 2 and 2 gives (3, 2).
  Value result = state.Dereference((*Values)[0]);
  for (int i = 1; i < n; ++i) result.Vector /= state.Dereference((*Values)[i]).Float();
  return result;
}
std::string Divide::GetText(const Brain& brain) const { return InfixText(brain, Values, "Divide", " / ", "Divide"); }
ValueType Divide::GetReturnType(const Brain& brain) const { return PromoteList(brain, Values); }

Value Inc::Evaluate(int, State& state) { return AI::Value(state.Dereference(Value).Float() + 1.0f); }
std::string Inc::GetText(const Brain& brain) const { return CallText(brain, "Inc", Value); }
Value Dec::Evaluate(int, State& state) { return AI::Value(state.Dereference(Value).Float() - 1.0f); }
std::string Dec::GetText(const Brain& brain) const { return CallText(brain, "Dec", Value); }

// ---- clamping

Value Clamp::Evaluate(int, State& state) {
  const float v = state.Dereference(Value).Float();
  const float lo = state.Dereference(Min).Float();
  const float hi = state.Dereference(Max).Float();
  // The lower bound is tested first and wins where both apply: with Min 5 and Max 2, an input of 4
  // gives 5 and an input of 6 gives 2.
  if (v <= lo) return AI::Value(lo);
  return AI::Value(v < hi ? v : hi);
}
std::string Clamp::GetText(const Brain& brain) const { return "Clamp( " + Value.GetText(brain) + ")"; }

Value Max::Evaluate(int, State& state) { return Extreme(state, Values, [](float f, float b) { return f > b; }); }
std::string Max::GetText(const Brain& brain) const { return ExtremeText(brain, Values, "Max"); }
Value Min::Evaluate(int, State& state) { return Extreme(state, Values, [](float f, float b) { return f < b; }); }
std::string Min::GetText(const Brain& brain) const { return ExtremeText(brain, Values, "Min"); }

Value WrapOver::Evaluate(int, State& state) {
  const float v = state.Dereference(Value).Float();
  const AI::Value c = state.Dereference(Count);
  // An array counts by its storage length, not by its count.
  const float limit = c.Type == ValueType::Array ? static_cast<float>(c.Array ? c.Array->size() : 0) : c.Float();
  // No remainder is taken: with a limit of 5, a reading of 4 stays 4, while 5 and 7 both give 0. A
  // null array has limit 0, so readings from 0 up give 0; a negative one below the limit passes
  // unchanged.
  return AI::Value(v < limit ? v : 0.0f);
}
std::string WrapOver::GetText(const Brain& brain) const { return "WrapOver( " + Count.GetText(brain) + ")"; }

// ---- comparison

Value Equal::Evaluate(int, State& state) {
  const int n = SizeOf(Values);
  if (n == 0) return Value(false);
  // Resolved once and held, as each later entry is compared with it and not with its neighbour.
  const Value first = state.Dereference((*Values)[0]);
  for (int i = 1; i < n; ++i)
    if (!first.IsEqual(state.Dereference((*Values)[i]))) return Value(false);
  return Value(true);
}
std::string Equal::GetText(const Brain& brain) const { return InfixText(brain, Values, "Equal", " = ", "Equal"); }

Value NotEqual::Evaluate(int, State& state) {
  const int n = SizeOf(Values);
  if (n == 0) return Value(true);
  // Later entries are not compared with each other: 1, 2, 2 is true and 1, 2, 1 is false.
  const Value first = state.Dereference((*Values)[0]);
  for (int i = 1; i < n; ++i)
    if (first.IsEqual(state.Dereference((*Values)[i]))) return Value(false);
  return Value(true);
}
std::string NotEqual::GetText(const Brain& brain) const {
  return InfixText(brain, Values, "NotEqual", " != ", "NotEqual");
}

// Strict, so equal neighbours fail: 3, 3 is false here and true for GreaterEqual.
Value Greater::Evaluate(int, State& state) { return Chain(state, Values, [](float p, float f) { return p > f; }); }
std::string Greater::GetText(const Brain& brain) const { return InfixText(brain, Values, "Greater", " > ", "Greater"); }
Value GreaterEqual::Evaluate(int, State& state) {
  return Chain(state, Values, [](float p, float f) { return p >= f; });
}
Value Less::Evaluate(int, State& state) { return Chain(state, Values, [](float p, float f) { return p < f; }); }
std::string Less::GetText(const Brain& brain) const { return InfixText(brain, Values, "Less", " < ", "Less"); }
Value LessEqual::Evaluate(int, State& state) { return Chain(state, Values, [](float p, float f) { return p <= f; }); }
std::string LessEqual::GetText(const Brain& brain) const {
  return InfixText(brain, Values, "LessEqual", " <= ", "LessEqual");
}

// ---- boolean

Value And::Evaluate(int, State& state) {
  // The first false entry ends the loop with later ones unresolved; the n > 0 below makes an empty
  // list false.
  const int n = SizeOf(Values);
  for (int i = 0; i < n; ++i)
    if (!state.Dereference((*Values)[i]).Bool()) return Value(false);
  return Value(n > 0);
}
std::string And::GetText(const Brain& brain) const { return InfixText(brain, Values, "And", " and ", "And"); }

Value Or::Evaluate(int, State& state) {
  // The first true entry decides, and those after it are not resolved.
  for (int i = 0; i < SizeOf(Values); ++i)
    if (state.Dereference((*Values)[i]).Bool()) return Value(true);
  return Value(false);
}
std::string Or::GetText(const Brain& brain) const { return InfixText(brain, Values, "Or", " or ", "Or"); }

Value Xor::Evaluate(int, State& state) {
  bool seen = false;
  for (int i = 0; i < SizeOf(Values); ++i) {
    if (!state.Dereference((*Values)[i]).Bool()) continue;
    // A second true entry settles the answer, so the rest are not resolved: three true entries
    // give false, where a parity test would give true.
    if (seen) return Value(false);
    seen = true;
  }
  return Value(seen);
}
std::string Xor::GetText(const Brain& brain) const { return InfixText(brain, Values, "Xor", " xor ", "Xor"); }

Value Not::Evaluate(int, State& state) { return AI::Value(!state.Dereference(Value).Bool()); }
std::string Not::GetText(const Brain& brain) const { return "Not " + Value.GetText(brain); }

Value Conditional::Evaluate(int, State& state) {
  return state.Dereference(state.Dereference(Condition).Bool() ? IfTrue : IfFalse);
}
std::string Conditional::GetText(const Brain& brain) const { return CallText(brain, "Conditional", Condition); }
// Only IfTrue is asked, so the reported type fits the result of IfFalse just where both branches
// have one kind.
ValueType Conditional::GetReturnType(const Brain& brain) const { return brain.GetValueType(IfTrue); }

}  // namespace Ostrim::AI

// Each block defines the Register_ function that the classes.def entry of the same name calls. The
// class name itself goes into the stored name, Ostrim.AI.Add here, so renaming a class changes the
// name graph files must use.
OSTRIM_AI_CLASS(Add, Expression) { return Marks().Folder("Arithmetic"); }
OSTRIM_AI_CLASS(Subtract, Expression) { return Marks().Folder("Arithmetic"); }
OSTRIM_AI_CLASS(Multiply, Expression) { return Marks().Folder("Arithmetic"); }
OSTRIM_AI_CLASS(Divide, Expression) { return Marks().Folder("Arithmetic"); }
OSTRIM_AI_CLASS(Inc, Expression) { return Marks().Folder("Arithmetic"); }
OSTRIM_AI_CLASS(Dec, Expression) { return Marks().Folder("Arithmetic"); }
OSTRIM_AI_CLASS(Clamp, Expression) { return Marks().Folder("Clamping"); }
OSTRIM_AI_CLASS(Max, Expression) { return Marks().Folder("Clamping"); }
OSTRIM_AI_CLASS(Min, Expression) { return Marks().Folder("Clamping"); }
OSTRIM_AI_CLASS(WrapOver, Expression) { return Marks().Folder("Clamping"); }
OSTRIM_AI_CLASS(Equal, Expression) { return Marks().Folder("Comparison"); }
OSTRIM_AI_CLASS(NotEqual, Expression) { return Marks().Folder("Comparison"); }
OSTRIM_AI_CLASS(Greater, Expression) { return Marks().Folder("Comparison"); }
OSTRIM_AI_CLASS(GreaterEqual, Expression) { return Marks().Folder("Comparison"); }
OSTRIM_AI_CLASS(Less, Expression) { return Marks().Folder("Comparison"); }
OSTRIM_AI_CLASS(LessEqual, Expression) { return Marks().Folder("Comparison"); }
OSTRIM_AI_CLASS(And, Expression) { return Marks().Folder("Boolean"); }
OSTRIM_AI_CLASS(Or, Expression) { return Marks().Folder("Boolean"); }
OSTRIM_AI_CLASS(Xor, Expression) { return Marks().Folder("Boolean"); }
OSTRIM_AI_CLASS(Not, Expression) { return Marks().Folder("Boolean"); }
// No folder is marked, so Folder in its ClassInfo stays empty.
OSTRIM_AI_CLASS(Conditional, Expression) { return Marks(); }
