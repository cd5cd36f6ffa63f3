/*
 * Stores a behaviour graph as tables of nodes keyed by id and edits it. Nodes refer to one another
 * by id, with 0 for none, so the Add methods take a fresh id and the Remove methods erase the
 * entry and then have ClearValue drop references to it. Layers list the actions and expressions
 * placed on them, and CollectGarbage deletes what no layer or action holds. A separate fix-up
 * keeps the success and failure triggers of each action in step with what its class declares; it
 * runs over the stored actions in OnAfterDeserialize and for each new action in Place.
 */
#include "ai_graph/brain.h"

#include <algorithm>

#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"

namespace Ostrim::AI {

namespace {

// Lets the const getters below hand out mutable nodes: the element type is taken from what Find
// returns and its const is cast away. A const Brain therefore does not keep its nodes from being
// changed.
template <class M>
auto* FindIn(const M& map, int32_t id) {
  using V = std::remove_cv_t<std::remove_pointer_t<decltype(map.Find(id))>>;
  return const_cast<V*>(map.Find(id));
}

template <class T>
bool Holds(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

template <class T>
void EraseAll(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Null has two causes, a node without an action and an action of an unregistered class; ManageSide
// tells them apart by asking for the action again.
const ClassInfo* InfoOf(const ActionNode& node) {
  const BaseAction* a = node.Action();
  return a ? ClassRegistry::Of(*a) : nullptr;
}

// One side of the fix-up: the trigger in `field` takes `name` and the parameters, or goes
// away when the class declares no such trigger.
void ManageResult(Brain& brain, int32_t& field, const std::optional<std::string>& name,
                  const std::vector<ResultParameter>& parameters) {
  if (!name || name->empty()) {
    const int32_t id = field;
    field = 0;
    if (id != 0 && brain.GetNodeTrigger(id)) brain.RemoveNodeTrigger(id);
    return;
  }
  NodeTrigger* t = brain.GetNodeTrigger(field);
  // An existing trigger is renamed in place, so its id and target, and with them the connection
  // drawn in the graph, outlive a change of name in the class.
  if (t) {
    t->Name = *name;
  } else {
    field = brain.AddNodeTrigger(*name);
    t = brain.GetNodeTrigger(field);
  }
  if (parameters.empty()) {
    t->ClearValues(brain);
    return;
  }
  const size_t m = parameters.size();
  // Slots are matched by position, not by name. With one stored value and three parameters, slot 0
  // is relabelled here and the next loop adds slots 1 and 2; with four values and two parameters,
  // slots 0 and 1 are relabelled and the last loop removes index 2 twice.
  for (size_t i = 0; i < std::min(t->Values.size(), m); ++i) {
    // A value variable that no longer exists is skipped.
    if (Variable* v = brain.GetVariable(t->Values[i])) {
      v->Name = parameters[i].Name;
      v->Value.Type = parameters[i].Type;
    }
  }
  for (size_t i = t->Values.size(); i < m; ++i) {
    const int32_t id = brain.AddVariable(parameters[i].Type, parameters[i].Name, VariableClass::Parameter);
    brain.GetNodeTrigger(field)->Values.push_back(id);
  }
  t = brain.GetNodeTrigger(field);
  while (t->Values.size() > m) t->RemoveValueAt(brain, static_cast<int>(m));
}

}  // namespace

// ---- fix-up of result triggers (lives with the asset that drives it)

namespace {
// The success side or the failure side of the fix-up for one node.
void ManageSide(ActionNode& node, Brain& brain, bool success) {
  int32_t& field = success ? node.SuccessTrigger : node.FailureTrigger;
  if (const ClassInfo* info = InfoOf(node)) {
    ManageResult(brain, field, success ? info->Success : info->Failure,
                 success ? info->SuccessParameters : info->FailureParameters);
  } else if (node.Action()) {
    // An action of a class the registry does not know declares nothing.
    ManageResult(brain, field, std::nullopt, {});
  } else {
    // A node without an action, such as a super action, has no class to declare results, so it
    // gets these fixed names and no parameters.
    ManageResult(brain, field, std::string(success ? "Done" : "Failure"), {});
  }
}
}  // namespace

void ActionNode::ManageSuccessTrigger(Brain& brain) { ManageSide(*this, brain, true); }
void ActionNode::ManageFailureTrigger(Brain& brain) { ManageSide(*this, brain, false); }

// Reruns the fix-up on stored actions, so results that a class has gained, lost or renamed since
// the graph was saved appear in its nodes.
void Brain::OnAfterDeserialize() {
  // Visit in stored order; the list is copied since the fix-up adds node triggers, not actions.
  const std::vector<int32_t> order = Actions.Order();
  for (int32_t id : order) {
    if (ActionNode* node = GetAction(id)) {
      node->ManageSuccessTrigger(*this);
      node->ManageFailureTrigger(*this);
    }
  }
}

// ---- lookups

ActionNode* Brain::GetAction(int32_t id) const { return FindIn(Actions, id); }
Variable* Brain::GetVariable(int32_t id) const { return FindIn(Variables, id); }
ExpressionNode* Brain::GetExpression(int32_t id) const { return FindIn(Expressions, id); }
ExtensionNode* Brain::GetExtension(int32_t id) const { return FindIn(Extensions, id); }
CommentNode* Brain::GetComment(int32_t id) const { return FindIn(Comments, id); }
Ostrim::AI::Trigger* Brain::GetTrigger(int32_t id) const { return FindIn(Triggers, id); }
NodeTrigger* Brain::GetNodeTrigger(int32_t id) const { return FindIn(NodeTriggers, id); }

std::vector<NodeTrigger*> Brain::AllNodeTriggers() const {
  std::vector<NodeTrigger*> all;
  for (int32_t id : NodeTriggers.Order()) all.push_back(GetNodeTrigger(id));
  return all;
}

// Null for an index out of range. The pointer leads into Layers, so adding, removing or moving a
// layer can leave it dangling or pointing at a different layer.
const Layer* Brain::GetLayer(int index) const {
  return index >= 0 && index < static_cast<int>(Layers.size()) ? &Layers[index] : nullptr;
}
Layer* Brain::GetLayer(int index) {
  return index >= 0 && index < static_cast<int>(Layers.size()) ? &Layers[index] : nullptr;
}

// A super action carries an Entry and Any of its own for the nodes inside it. An id that finds no
// action, 0 included, means the top level, where the layer's own are used.
const EntryNode& Brain::GetEntry(const Layer& layer, int32_t superNode) const {
  const ActionNode* a = GetAction(superNode);
  return a ? a->Entry : layer.Entry;
}
const TriggeredNode& Brain::GetAny(const Layer& layer, int32_t superNode) const {
  const ActionNode* a = GetAction(superNode);
  return a ? a->Any : layer.Any;
}
// Only a super action can be left, so at the top level of a layer there is no exit or fail node
// and the result is null.
const TriggeredNode* Brain::GetExit(int32_t superNode) const {
  const ActionNode* a = GetAction(superNode);
  return a ? &a->Exit : nullptr;
}
const TriggeredNode* Brain::GetFail(int32_t superNode) const {
  const ActionNode* a = GetAction(superNode);
  return a ? &a->Fail : nullptr;
}

// Climbs the parents to the topmost action. If 7 lies in 5, 5 in 2 and 2 has parent 0, then last
// becomes 7, 5 and 2 before the walk stops and returns 2. An id of 0 or one that is not found
// gives 0.
int32_t Brain::GetRootActionId(int32_t id) const {
  // Loaded assets have no dangling or looping parents (the loader refuses them); the step
  // bound keeps a graph edited into a loop from hanging.
  int32_t last = 0;
  for (size_t steps = 0; id != 0 && steps <= Actions.size(); ++steps) {
    const ActionNode* a = GetAction(id);
    if (!a) break;
    last = id;
    id = a->Parent;
  }
  return last;
}

// Finds which direct child of `till` contains `id`, or is it. If 7 lies in 5 and 5 in 2, then till
// 2 gives 5, because the parent of 7 is 5 and the parent of 5 is 2. The result is 0 when both ids
// are equal or `id` does not lie under `till`; till 0 gives the top-level ancestor.
int32_t Brain::GetRootActionIdTill(int32_t id, int32_t till) const {
  if (id == till) return 0;
  for (size_t steps = 0; steps <= Actions.size(); ++steps) {
    const ActionNode* a = GetAction(id);
    if (!a) return 0;
    if (a->Parent == till) return id;
    id = a->Parent;
  }
  return 0;
}

// An ID of 0 marks a literal, whose own Type counts. Otherwise the type comes from the expression
// or variable referred to, and a reference that finds neither gives Unknown, not the Type stored
// in the value.
ValueType Brain::GetValueType(const Value& value) const {
  if (value.ID == 0) return value.Type;
  if (const ExpressionNode* e = GetExpression(value.ID)) {
    const BaseExpression* x = e->Expression();
    return x ? x->GetReturnType(*this) : ValueType::Unknown;
  }
  if (const Variable* v = GetVariable(value.ID)) return v->Value.Type;
  return ValueType::Unknown;
}

std::string Brain::GetText(int32_t id) const {
  // Negative ids stand for built-in values: -3 looks up built-in 3 and falls back to the text "3"
  // when that has no name.
  if (id < 0) {
    const char* name = BuiltinName(-id);
    return name ? name : std::to_string(-id);
  }
  if (const Variable* v = GetVariable(id)) return v->Name;
  if (const ExpressionNode* e = GetExpression(id))
    if (const BaseExpression* x = e->Expression()) return x->GetText(*this);
  return "None";
}

// Describes one parameter slot of an event. The slot order must match the order in which the
// values are fed: AIController::OnHit passes position, normal and attacker, which are slots 0, 1
// and 2 of GetHit. A slot the event lacks returns false with an empty name and type Unknown.
bool Brain::GetInfo(AIEvent event, int index, std::string& name, ValueType& type) {
  name.clear();
  type = ValueType::Unknown;
  auto answer = [&](const char* n, ValueType t) {
    name = n;
    type = t;
    return true;
  };
  switch (event) {
    case AIEvent::GetHit:
      if (index == 0) return answer("Position", ValueType::Vector3);
      if (index == 1) return answer("Normal", ValueType::Vector3);
      if (index == 2) return answer("Attacker", ValueType::SceneObject);
      return false;
    case AIEvent::HearEnemySound:
      if (index == 0) return answer("Position", ValueType::Vector3);
      if (index == 1) return answer("Object", ValueType::SceneObject);
      return false;
    case AIEvent::Investigate:
    case AIEvent::Search:
      return index == 0 && answer("Position", ValueType::Vector3);
    case AIEvent::HearFriendTarget:
      if (index == 0) return answer("Target", ValueType::SceneObject);
      if (index == 1) return answer("Position", ValueType::Vector3);
      if (index == 2) return answer("Is Visible", ValueType::Boolean);
      if (index == 3) return answer("Sender", ValueType::SceneObject);
      return false;
    case AIEvent::Dead:
    case AIEvent::FriendDead:
    case AIEvent::EnemyDead:
    case AIEvent::Resurrected:
    case AIEvent::FriendResurrected:
    case AIEvent::EnemyResurrected:
    case AIEvent::Spawned:
    case AIEvent::SelfSpawned:
    case AIEvent::FriendSpawned:
    case AIEvent::EnemySpawned:
      return index == 0 && answer("Object", ValueType::SceneObject);
    default:
      return false;
  }
}

// ---- editing

std::string Brain::UniqueName(const std::string& name, bool (Brain::*taken)(const std::string&) const) const {
  // A taken name gets the lowest free number: with "Door" and "Door (1)" in use, the result is
  // "Door (2)". The check is passed as a member pointer so that layers, variables and triggers
  // each keep a name space of their own.
  if (!(this->*taken)(name)) return name;
  for (int n = 1;; ++n) {
    std::string candidate = name + " (" + std::to_string(n) + ")";
    if (!(this->*taken)(candidate)) return candidate;
  }
}

bool Brain::LayerNameTaken(const std::string& name) const {
  return std::any_of(Layers.begin(), Layers.end(), [&](const Layer& l) { return l.Name == name; });
}
// Parameter variables count here too, so an ordinary variable called "Position" is numbered once
// an event trigger has created a parameter of that name.
bool Brain::VariableNameTaken(const std::string& name) const {
  for (int32_t id : Variables.Order())
    if (Variables.Find(id)->Name == name) return true;
  return false;
}
bool Brain::TriggerNameTaken(const std::string& name) const {
  for (int32_t id : Triggers.Order())
    if (Triggers.Find(id)->Name == name) return true;
  return false;
}

// Returns a position, not an id: it goes stale when layers are moved or an earlier one is removed.
int Brain::AddLayer(const std::string& name) {
  Layers.emplace_back(*this, UniqueName(name, &Brain::LayerNameTaken));
  return static_cast<int>(Layers.size()) - 1;
}

void Brain::RemoveLayer(int index) {
  Layer* l = GetLayer(index);
  if (!l) return;
  // The actions are erased straight from the table because RemoveAction would edit the layer's
  // list while this loop walks it. Their triggers, extensions and expressions stay behind until
  // CollectGarbage finds them without a holder.
  for (int32_t id : l->Actions) Actions.Remove(id);
  Layers.erase(Layers.begin() + index);
}

void Brain::MoveLayerUp(int index) {
  if (index > 0 && index < static_cast<int>(Layers.size())) std::swap(Layers[index], Layers[index - 1]);
}
void Brain::MoveLayerDown(int index) {
  if (index >= 0 && index + 1 < static_cast<int>(Layers.size())) std::swap(Layers[index], Layers[index + 1]);
}

// The node must be the one stored in Actions, since the fix-up writes new trigger ids into it.
// With an invalid layer index the action still exists but is unplaced, and the next CollectGarbage
// deletes it.
void Brain::Place(int layerIndex, int32_t id, ActionNode& node) {
  if (Layer* l = GetLayer(layerIndex)) l->AddAction(id);
  node.ManageSuccessTrigger(*this);
  node.ManageFailureTrigger(*this);
}

int32_t Brain::AddSuperAction(int layerIndex, int32_t parent, eng::Vec2 editorPosition) {
  ActionNode node;
  node.Name = "Super Action";
  node.Parent = parent;
  node.EditorPosition = editorPosition;
  node.Entry = EntryNode(*this);
  node.Entry.EditorPosition = {0, 200};
  node.Any.EditorPosition = {0, 100};
  node.Exit.EditorPosition = {0, 0};
  node.Fail.EditorPosition = {0, -100};
  const int32_t id = generateId();
  // The reference stays usable throughout Place, because the fix-up adds triggers and variables
  // but no actions.
  ActionNode& placed = Actions[id] = std::move(node);
  Place(layerIndex, id, placed);
  return id;
}

int32_t Brain::AddAction(int layerIndex, int32_t parent, std::shared_ptr<BaseAction> action, eng::Vec2 editorPosition) {
  ActionNode node;
  // The class is looked up before the pointer is moved into the node; afterwards `action` is
  // empty.
  const ClassInfo* info = action ? ClassRegistry::Of(*action) : nullptr;
  node.Name = info ? info->Name : "Action";
  node.Parent = parent;
  node.EditorPosition = editorPosition;
  node.SetAttachment(std::move(action));
  const int32_t id = generateId();
  ActionNode& placed = Actions[id] = std::move(node);
  Place(layerIndex, id, placed);
  return id;
}

int32_t Brain::AddExpression(int layerIndex, int32_t parent, std::shared_ptr<BaseExpression> expression,
                             eng::Vec2 editorPosition) {
  const int32_t id = generateId();
  ExpressionNode& node = Expressions[id];
  node.Parent = parent;
  node.EditorPosition = editorPosition;
  // This has to be asked before the move below empties `expression`.
  const bool isSave = expression && expression->IsSave();
  node.SetAttachment(std::move(expression));
  if (Layer* l = GetLayer(layerIndex)) l->AddExpression(id, isSave);
  return id;
}

int32_t Brain::AddComment(int layerIndex, int32_t parent, eng::Vec2 editorPosition) {
  const int32_t id = generateId();
  CommentNode& node = Comments[id];
  node.Parent = parent;
  node.EditorPosition = editorPosition;
  if (Layer* l = GetLayer(layerIndex)) l->AddComment(id);
  return id;
}

// The layer plays no part, since an extension counts as placed when an action lists it. Adding one
// does not enter it in the parent's list; until the caller does that, CollectGarbage would delete
// it.
int32_t Brain::AddExtension(int /*layerIndex*/, int32_t parent, std::shared_ptr<BaseExtension> extension) {
  const int32_t id = generateId();
  ExtensionNode& node = Extensions[id];
  node.Parent = parent;
  node.SetAttachment(std::move(extension));
  return id;
}

int32_t Brain::AddNodeTrigger(const std::string& name) { return AddNodeTrigger(name, NodeTriggerType::Basic); }

// The new trigger belongs to no node yet. The caller has to attach it, through Connect or by
// storing its id in a node, or CollectGarbage will remove it.
int32_t Brain::AddNodeTrigger(const std::string& name, NodeTriggerType type) {
  const int32_t id = generateId();
  NodeTrigger& t = NodeTriggers[id];
  t.Name = name;
  t.Type = type;
  return id;
}

int32_t Brain::AddNodeCustomTrigger(const std::string& name, int32_t triggerId) {
  const int32_t id = AddNodeTrigger(name, NodeTriggerType::Custom);
  NodeTriggers.Find(id)->ID = triggerId;
  return id;
}

int32_t Brain::AddNodeTrigger(const std::string& name, AIEvent eventType) {
  // The parameter variables come first, so they take the smaller ids.
  std::vector<int32_t> values;
  // Four slots cover the event with the most parameters, HearFriendTarget; an event with a fifth
  // would need a higher bound. GetHit yields three variables here, and its fourth slot is refused.
  for (int i = 0; i < 4; ++i) {
    std::string slot;
    ValueType type;
    if (GetInfo(eventType, i, slot, type)) values.push_back(AddVariable(type, slot, VariableClass::Parameter));
  }
  const int32_t id = AddNodeTrigger(name, NodeTriggerType::Event);
  NodeTrigger& t = *NodeTriggers.Find(id);
  t.Event = eventType;
  t.Values = std::move(values);
  return id;
}

int32_t Brain::AddNodeExpressionTrigger(const std::string& name, const Value& value) {
  const int32_t id = AddNodeTrigger(name, NodeTriggerType::Expression);
  NodeTriggers.Find(id)->ExpressionValue = value.Bool();
  NodeTriggers.Find(id)->Expression = value;
  return id;
}

int32_t Brain::AddVariable(ValueType type, const std::string& name, VariableClass cls) {
  // Parameter names may repeat, because many triggers have, say, a "Position" of their own and the
  // fix-up must be able to give them exactly the declared name.
  const std::string unique = cls == VariableClass::Parameter ? name : UniqueName(name, &Brain::VariableNameTaken);
  const int32_t id = generateId();
  Variable& v = Variables[id];
  v.Name = unique;
  v.Value.Type = type;
  v.Class = cls;
  return id;
}

int32_t Brain::AddTrigger(const std::string& name) {
  const int32_t id = generateId();
  Triggers[id].Name = UniqueName(name, &Brain::TriggerNameTaken);
  return id;
}

// Deletes an action with everything inside it, expressions first, then child actions recursively,
// then its own triggers and extensions. The id must be that of a real node: 0 is the parent of
// top-level nodes, so passing it would delete them all. Ids are gathered before each round of
// removals, since those change the tables being walked.
void Brain::RemoveAction(int32_t id) {
  std::vector<int32_t> children;
  for (int32_t e : Expressions.Order())
    if (Expressions.Find(e)->Parent == id) children.push_back(e);
  for (int32_t e : children) RemoveExpression(e);
  children.clear();
  for (int32_t a : Actions.Order())
    if (a != id && Actions.Find(a)->Parent == id) children.push_back(a);
  for (int32_t a : children) RemoveAction(a);
  // Looked up only now, because removing the children erases entries from the same table. It may
  // be null when a parent was removed earlier in the same CollectGarbage pass and took this action
  // with it.
  ActionNode* node = GetAction(id);
  if (!node) return;
  // The trigger and extension ids are copied first, since each removal runs ClearValue, which goes
  // over this very node and its lists.
  std::vector<int32_t> triggers = node->Triggers;
  for (int32_t t : {node->SuccessTrigger, node->FailureTrigger, node->TimeOutTrigger, node->Entry.Init})
    if (t) triggers.push_back(t);
  for (const TriggeredNode* sub : std::initializer_list<const TriggeredNode*>{&node->Entry, &node->Any, &node->Exit, &node->Fail})
    triggers.insert(triggers.end(), sub->Triggers.begin(), sub->Triggers.end());
  const std::vector<int32_t> extensions = node->Extensions;
  for (int32_t t : triggers) RemoveNodeTrigger(t);
  for (int32_t e : extensions) RemoveExtension(e);
  Actions.Remove(id);
  ClearValue(id);
  for (Layer& l : Layers) l.RemoveAction(id);
}

void Brain::RemoveExpression(int32_t id) {
  Expressions.Remove(id);
  ClearValue(id);
  for (Layer& l : Layers) l.RemoveExpression(id);
}

void Brain::RemoveComment(int32_t id) {
  Comments.Remove(id);
  ClearValue(id);
  for (Layer& l : Layers) l.RemoveComment(id);
}

void Brain::RemoveExtension(int32_t id) {
  Extensions.Remove(id);
  ClearValue(id);
}

void Brain::RemoveVariable(int32_t id) {
  Variables.Remove(id);
  ClearValue(id);
}

void Brain::RemoveTrigger(int32_t id) {
  Triggers.Remove(id);
  ClearValue(id);
}

void Brain::RemoveNodeTrigger(int32_t id) {
  // The trigger lets go of its values while it still exists; after the erase they could no longer
  // be reached through it.
  if (NodeTrigger* t = GetNodeTrigger(id)) t->ClearValues(*this);
  NodeTriggers.Remove(id);
  ClearValue(id);
}

// Drops references to a removed id, whatever it named. One pass serves all kinds because the Add
// methods draw their ids from the same generator. A new field that holds an id must be covered
// here or in the ClearValue of its node, or it will keep pointing at something deleted. Each call
// walks the whole graph.
void Brain::ClearValue(int32_t id) {
  for (Layer& l : Layers) {
    l.Entry.ClearValue(id);
    if (l.Entry.Init == id) l.Entry.Init = 0;
    l.Any.ClearValue(id);
  }
  for (int32_t a : Actions.Order()) {
    ActionNode& node = *Actions.Find(a);
    node.ClearValue(id);
    node.Entry.ClearValue(id);
    if (node.Entry.Init == id) node.Entry.Init = 0;
    node.Any.ClearValue(id);
    node.Exit.ClearValue(id);
    node.Fail.ClearValue(id);
  }
  for (int32_t e : Expressions.Order()) Expressions.Find(e)->ClearValue(id);
  for (int32_t t : NodeTriggers.Order()) NodeTriggers.Find(t)->ClearValue(id);
  for (int32_t e : Extensions.Order()) Extensions.Find(e)->ClearValue(id);
}

bool Brain::IsActionPlaced(int32_t id) const {
  return std::any_of(Layers.begin(), Layers.end(), [&](const Layer& l) { return l.ContainsAction(id); });
}
bool Brain::IsExpressionPlaced(int32_t id) const {
  return std::any_of(Layers.begin(), Layers.end(), [&](const Layer& l) { return l.ContainsExpression(id); });
}

// With checkActionsUsed, only actions that are on a layer count as holders. CollectGarbage can
// pass false because it has already deleted the unplaced ones.
bool Brain::IsExtensionPlaced(int32_t id, bool checkActionsUsed) const {
  for (int32_t a : Actions.Order()) {
    if (checkActionsUsed && !IsActionPlaced(a)) continue;
    if (Actions.Find(a)->ContainsExtension(id)) return true;
  }
  return false;
}

bool Brain::IsNodeTriggerPlaced(int32_t id, bool checkActionsUsed) const {
  for (const Layer& l : Layers)
    if (l.Entry.ContainsTrigger(id) || l.Any.ContainsTrigger(id)) return true;
  for (int32_t a : Actions.Order()) {
    if (checkActionsUsed && !IsActionPlaced(a)) continue;
    if (Actions.Find(a)->ContainsTrigger(id)) return true;
  }
  return false;
}

// Unplaced nodes count as users as well, so a variable may be reported in use until CollectGarbage
// has dropped them.
bool Brain::IsUsingVariable(int32_t id) const {
  for (int32_t a : Actions.Order())
    if (Actions.Find(a)->IsUsingVariable(id)) return true;
  for (int32_t e : Expressions.Order())
    if (Expressions.Find(e)->IsUsingVariable(id)) return true;
  for (int32_t t : NodeTriggers.Order())
    if (NodeTriggers.Find(t)->IsUsingVariable(id)) return true;
  for (int32_t e : Extensions.Order())
    if (Extensions.Find(e)->IsUsingVariable(id)) return true;
  return false;
}

bool Brain::IsUsingTrigger(int32_t id) const {
  for (int32_t t : NodeTriggers.Order()) {
    const NodeTrigger& n = *NodeTriggers.Find(t);
    // The ID names a custom trigger only when the type is Custom, so other node triggers are
    // passed over even if the number matches.
    if (n.Type == NodeTriggerType::Custom && n.ID == id) return true;
  }
  return false;
}

// Actions go first because they hold extensions and node triggers; deleting them is what leaves
// those without a holder for the later rounds. Each round lists its ids before removing, and an
// action listed after its removed parent may already be gone, which RemoveAction tolerates.
// Comments, variables and custom triggers are not collected.
bool Brain::CollectGarbage() {
  bool removed = false;
  _temp.clear();
  for (int32_t a : Actions.Order())
    if (!IsActionPlaced(a)) _temp.push_back(a);
  for (int32_t a : _temp) RemoveAction(a);
  removed |= !_temp.empty();
  _temp.clear();
  for (int32_t e : Expressions.Order())
    if (!IsExpressionPlaced(e)) _temp.push_back(e);
  for (int32_t e : _temp) RemoveExpression(e);
  removed |= !_temp.empty();
  _temp.clear();
  for (int32_t e : Extensions.Order())
    if (!IsExtensionPlaced(e, false)) _temp.push_back(e);
  for (int32_t e : _temp) RemoveExtension(e);
  removed |= !_temp.empty();
  _temp.clear();
  for (int32_t t : NodeTriggers.Order())
    if (!IsNodeTriggerPlaced(t, false)) _temp.push_back(t);
  for (int32_t t : _temp) RemoveNodeTrigger(t);
  removed |= !_temp.empty();
  _temp.clear();
  return removed;
}

void Brain::RebuildSaveDatabase() {
  for (Layer& l : Layers) l.RebuildSaveDatabase(*this);
}

// Points a trigger at its target and appends it to the list of the source node. An unknown trigger
// changes nothing. Connecting the same trigger twice from one node lists it twice, as there is no
// check for duplicates.
void Brain::Connect(int layer, int32_t parent, int32_t from, int32_t trigger, int32_t target) {
  NodeTrigger* t = GetNodeTrigger(trigger);
  if (!t) return;
  t->Target = target;
  Layer* l = GetLayer(layer);
  // Entry and Any are not actions of their own but parts of a super action or layer, so their
  // reserved ids are tested before the action lookup, and `parent` decides whose part is meant.
  if (from == State::EntryID) {
    if (ActionNode* p = GetAction(parent)) p->Entry.Triggers.push_back(trigger);
    else if (l) l->Entry.Triggers.push_back(trigger);
  } else if (from == State::AnyID) {
    if (ActionNode* p = GetAction(parent)) p->Any.Triggers.push_back(trigger);
    else if (l) l->Any.Triggers.push_back(trigger);
  } else if (ActionNode* a = GetAction(from)) {
    a->Triggers.push_back(trigger);
  }
}

}  // namespace Ostrim::AI
