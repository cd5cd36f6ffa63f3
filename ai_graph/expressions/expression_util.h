#pragma once
// What the expression classes share: the kind promotion of arithmetic, building a result by
// kind, the flattening of list operands, and the three shapes of display text.
#include <memory>
#include <string>

#include "ai_graph/behaviour.h"
#include "ai_graph/brain.h"
#include "ai_graph/state.h"
#include "ai_graph/value.h"

namespace Ostrim::AI::expr {

using List = std::shared_ptr<ValueArray>;

// The smallest positive float: added to readings so that an exact boundary counts.
inline constexpr float kEpsilon = 1.401298e-45f;

// Float is raised to Vector2 by a Vector2 and to Vector3 by a Vector3; others leave it.
inline ValueType Promote(ValueType current, ValueType operand) {
  if (operand == ValueType::Vector3) return ValueType::Vector3;
  if (operand == ValueType::Vector2 && current == ValueType::Float) return ValueType::Vector2;
  return current;
}

// The promotion over a list's operands as the graph types them; Float for no list.
inline ValueType PromoteList(const Brain& brain, const List& values) {
  ValueType kind = ValueType::Float;
  if (values)
    for (const Value& v : *values) kind = Promote(kind, brain.GetValueType(v));
  return kind;
}

inline Value ByKind(ValueType kind, const eng::Vec3& v) {
  if (kind == ValueType::Vector3) return Value(v);
  if (kind == ValueType::Vector2) return Value(eng::Vec2(v.x, v.y));
  return Value(v.x);
}

inline int SizeOf(const List& values) { return values ? static_cast<int>(values->size()) : 0; }

// Walks the first `count` entries, each resolved. An Array entry is walked again over its
// own first Count elements when `walkAll` is set or its element kind is Unknown; otherwise it
// reaches `visit` whole, with its elements as stored. Arrays nested deeper than a graph can
// sensibly build (or holding themselves) stop the walk there.
template <class Visit>
void addUnknownArray(State& state, const ValueArray* values, int count, bool walkAll, Visit&& visit,
                     int depth = 0) {
  if (!values || count <= 0 || depth > 16) return;
  count = std::min(count, static_cast<int>(values->size()));
  for (int i = 0; i < count; ++i) {
    const Value v = state.Dereference((*values)[i]);
    if (v.Type == ValueType::Array && v.Array && (walkAll || v.SubType == ValueType::Unknown))
      addUnknownArray(state, v.Array.get(), v.Count(), walkAll, visit, depth + 1);
    else
      visit(v);
  }
}

// "Name()" empty, the entry's own text for one, "a<infix>b" for two, "Name(...)" for more.
// `emptyName` is what the empty form shows (one class spells itself differently there).
inline std::string InfixText(const Brain& brain, const List& values, const std::string& name, const char* infix,
                             const std::string& emptyName) {
  const int n = SizeOf(values);
  if (n == 0) return emptyName + "()";
  if (n == 1) return (*values)[0].GetText(brain);
  if (n == 2) return (*values)[0].GetText(brain) + infix + (*values)[1].GetText(brain);
  return name + "(...)";
}

inline std::string CallText(const Brain& brain, const char* name, const Value& a) {
  return std::string(name) + "(" + a.GetText(brain) + ")";
}
inline std::string CallText(const Brain& brain, const char* name, const Value& a, const Value& b) {
  return std::string(name) + "(" + a.GetText(brain) + ", " + b.GetText(brain) + ")";
}

inline eng::Vec3 Unit(const eng::Vec3& v) {
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : eng::Vec3(0.0f);
}

// The acting character's position (its scene object's).
eng::Vec3 SelfPosition(const State& state);

}  // namespace Ostrim::AI::expr
