#include "ai_graph/state.h"

#include <algorithm>

namespace Ostrim::AI {

namespace {
template <class Map, class Record>
void Store(Map& map, std::vector<int32_t>& order, int32_t id, const Record& record) {
  if (map.find(id) == map.end()) order.push_back(id);
  map[id] = record;
}

template <class Map>
void Drop(Map& map, std::vector<int32_t>& order, int32_t id) {
  if (map.erase(id) == 0) return;
  auto it = std::find(order.begin(), order.end(), id);
  if (it != order.end()) order.erase(it);
}
}  // namespace

NodeState LayerState::GetActionState(int32_t id) const {
  auto it = ActionStates.find(id);
  return it == ActionStates.end() ? NodeState{} : it->second;
}

void LayerState::SetState(int32_t id, const NodeState& state) { Store(ActionStates, ActiveActions, id, state); }
void LayerState::RemoveActionState(int32_t id) { Drop(ActionStates, ActiveActions, id); }

ExtensionState LayerState::GetExtensionState(int32_t id) const {
  auto it = ExtensionStates.find(id);
  return it == ExtensionStates.end() ? ExtensionState{} : it->second;
}

void LayerState::SetState(int32_t id, const ExtensionState& state) {
  Store(ExtensionStates, ActiveExtensions, id, state);
}
void LayerState::RemoveExtensionState(int32_t id) { Drop(ExtensionStates, ActiveExtensions, id); }

}  // namespace Ostrim::AI
