/*
 * Changes the character's own state in one step: its target, its sight settings and its graph
 * variables. Each Update resolves its parameters through the state, writes the result back and
 * finishes in the same call, so no progress is kept between updates. The array actions work on a
 * storage block held by shared pointer plus a separate count, and it is the count that says how
 * many slots are in use.
 */
#include "ai_graph/actions/target_variable.h"

#include <algorithm>

#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"

namespace Ostrim::AI {

AIResult SetTarget::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.SetTarget(state.Dereference(Object).SceneObject());
  return AIResult::Finish();
}

AIResult SetTargetAt::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.SetTargetAt(state.Dereference(Object).SceneObject(), state.GetPosition(Position));
  return AIResult::Finish();
}

AIResult SetTargetPosition::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.TargetPosition = state.GetPosition(Position);
  return AIResult::Finish();
}

AIResult UnsetTarget::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.UnsetTarget();
  return AIResult::Finish();
}

AIResult SetFieldOfView::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.FieldOfView = state.Dereference(Value).Float();
  return AIResult::Finish();
}

AIResult SetViewDistance::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.ViewDistance = state.Dereference(Value).Float();
  return AIResult::Finish();
}

// An ID of zero or below names no variable: nothing is written, yet the action still finishes
// normally. What gets stored is the resolved value, not the parameter itself.
AIResult SetValue::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  if (Variable.ID > 0) state.Values[Variable.ID] = state.Dereference(Value);
  return AIResult::Finish();
}

// Appends at index count, then stores the new count. With 3 elements in 3 slots, size 3 <= count
// 3, so the storage grows to 4, the value lands at index 3 and the count becomes 4.
AIResult AddTo::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  if (Variable.ID <= 0) return AIResult::Finish();
  const auto it = state.Values.find(Variable.ID);
  const AI::Value cur = it != state.Values.end() ? it->second : AI::Value();
  // A negative count (say a Float -1 held) would write before the storage: read it as empty.
  const int count = std::max(0, cur.Count());
  // This copies the pointer, not the elements. While there is room, the append writes into storage
  // that other holders of the same array also see; growing leaves them with the old block.
  std::shared_ptr<ValueArray> arr = cur.Array;
  if (!arr) {
    arr = std::make_shared<ValueArray>(count + 1);
  } else if (static_cast<int>(arr->size()) <= count) {
    // Full, or a count claiming more than the storage holds: grow to count + 1, keeping what is there.
    auto grown = std::make_shared<ValueArray>(count + 1);
    std::copy(arr->begin(), arr->end(), grown->begin());
    arr = std::move(grown);
  }
  const AI::Value added = state.Dereference(Value);
  (*arr)[count] = added;
  // The entry was read as a copy, so it must be written back or the new count and storage would be
  // lost. The element type becomes that of the value just added.
  state.Values[Variable.ID] = AI::Value(arr, count + 1, added.Type);
  return AIResult::Finish();
}

AIResult RemoveFrom::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  if (Variable.ID <= 0) return AIResult::Finish();
  const auto it = state.Values.find(Variable.ID);
  if (it == state.Values.end()) return AIResult::Finish();
  // This copy also keeps the storage alive while the reference below points into it.
  const AI::Value entry = it->second;
  if (entry.Type != ValueType::Array || !entry.Array || entry.Array->empty()) return AIResult::Finish();
  ValueArray& arr = *entry.Array;
  // Copied before the loop, so shifting elements cannot change the value being compared.
  const AI::Value v = state.Dereference(Value);
  // The count may claim more elements than the storage holds.
  int n = std::clamp(entry.Count(), 0, static_cast<int>(arr.size()));
  // Walking backwards means the elements moved down have been tested already. Removing 5 from {5,
  // 7, 5}: index 2 matches and n drops to 2, then index 0 matches, 7 moves to the front and n ends
  // at 1.
  for (int i = n - 1; i >= 0; --i) {
    if (!arr[i].Equals(v)) continue;
    --n;
    for (int j = i + 1; j <= n; ++j) arr[j - 1] = arr[j];
  }
  // The storage never shrinks, so slots from n onwards keep stale elements; the stored count is
  // what hides them.
  state.Values[Variable.ID] = AI::Value(entry.Array, n, entry.SubType);
  return AIResult::Finish();
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(SetTarget, Action) { return Marks().Folder("Target").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetTargetAt, Action) { return Marks().Folder("Target").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetTargetPosition, Action) { return Marks().Folder("Target").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(UnsetTarget, Action) { return Marks().Folder("Target").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetFieldOfView, Action) { return Marks().Folder("Property").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetViewDistance, Action) { return Marks().Folder("Property").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetValue, Action) { return Marks().Success("Done").Immediate(); }
OSTRIM_AI_CLASS(AddTo, Action) { return Marks().Folder("Array").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(RemoveFrom, Action) { return Marks().Folder("Array").Success("Done").Immediate(); }
