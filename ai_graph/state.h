#pragma once
// The per-character run-time records of a graph that the node operations read and write: one
// LayerState per layer, holding the records of the action and extension nodes it runs.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ai_graph/behaviour.h"
#include "ai_graph/brain_base.h"

namespace Ostrim::AI {

// The record of an entered action node or super action.
struct NodeState {
  float Duration = 0;
  bool IsHolding = false;
  float Hold = 0;
  bool HasFinished = false;
  ActionState Values;
};

struct LayerState {
  int32_t CurrentNode = 0;
  std::unordered_map<int32_t, NodeState> ActionStates;
  std::unordered_map<int32_t, ExtensionState> ExtensionStates;
  // The keys of the maps above in the order they were first stored.
  std::vector<int32_t> ActiveActions;
  std::vector<int32_t> ActiveExtensions;

  // A zero record when none is stored under `id`.
  NodeState GetActionState(int32_t id) const;
  void SetState(int32_t id, const NodeState& state);
  void RemoveActionState(int32_t id);
  ExtensionState GetExtensionState(int32_t id) const;
  void SetState(int32_t id, const ExtensionState& state);
  void RemoveExtensionState(int32_t id);
};

class State {
 public:
  // Transition targets that are not nodes.
  static constexpr int32_t EntryID = -1;
  static constexpr int32_t AnyID = -2;
  static constexpr int32_t ExitID = -3;
  static constexpr int32_t FailID = -4;

  std::vector<LayerState> Layers;

  BrainBase* Brain() const { return _brain; }
  void SetBrain(BrainBase* brain) { _brain = brain; }

 private:
  BrainBase* _brain = nullptr;
};

}  // namespace Ostrim::AI
