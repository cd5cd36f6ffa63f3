/*
 * Runs and edits the nodes of a behaviour graph. Nodes, triggers and variables refer to each other
 * by integer ids resolved through the Brain, with 0 for no reference, and ClearValue drops an id
 * from whatever holds it. While running, an action goes through Enter, Update and Escape, carrying
 * its extensions along. The records of a run live in the State's layers and not in the nodes,
 * whose running methods are const. Layer::RebuildSaveDatabase works out which transitions each
 * save expression depends on.
 */
#include "ai_graph/nodes.h"

#include <algorithm>
#include <unordered_set>

#include "ai_graph/brain.h"
#include "ai_graph/state.h"

namespace Ostrim::AI {

namespace {

template <class T>
bool Holds(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

template <class T>
void EraseFirst(std::vector<T>& v, const T& x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

template <class T>
void EraseAll(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Resets the ids in place and leaves the elements there, so array sizes and slot indices do not
// change. The array is held by shared pointer, so other holders see the change.
void ClearElements(const std::shared_ptr<ValueArray>& array, int32_t id) {
  if (!array) return;
  for (auto& e : *array)
    if (e.ID == id) e.ID = 0;
}

}  // namespace

// ---- LayerNode

void LayerNode::SetAttachment(std::shared_ptr<Behaviour> attachment) {
  attachment_ = std::move(attachment);
  // The cached fields point into the attachment, so the two must change together. The shared
  // pointer keeps the attachment alive for as long as the cache refers to it.
  fields_ = attachment_ ? attachment_->Fields() : std::vector<Field>{};
}

// Numbers the values across the fields: a single value takes one index, an array one per element,
// a null array none, and references none. For a value, an array of three and another value, index
// 2 is the array's second element and index 4 the last value. The pointer into an array holds only
// until that array is resized.
Value* LayerNode::Slot(int index) const {
  if (index < 0) return nullptr;
  for (const auto& f : fields_) {
    if (Value* v = f.AsValue()) {
      if (index == 0) return v;
      --index;
    } else if (auto* list = f.AsValueArray()) {
      const int n = *list ? static_cast<int>((*list)->size()) : 0;
      if (index < n) return &(**list)[index];
      index -= n;
    }
  }
  return nullptr;
}

Value LayerNode::GetValue(int index) const {
  const Value* v = Slot(index);
  return v ? *v : Value();
}

// An index outside the slots is ignored, just as GetValue answers it with a default Value.
void LayerNode::SetValue(int index, const Value& value) {
  if (Value* v = Slot(index)) *v = value;
}

bool LayerNode::IsUsingVariable(int32_t id) const {
  for (const auto& f : fields_) {
    // Values without a reference hold id 0, so a query for 0 would match them. Ask with a real id.
    if (const Value* v = f.AsValue(); v && v->ID == id) return true;
    if (const VariableReference* r = f.AsVariableReference(); r && r->ID == id) return true;
  }
  return false;
}

void LayerNode::ClearValue(int32_t id) {
  for (const auto& f : fields_) {
    if (Value* v = f.AsValue()) {
      // Only the id is reset; the rest of the Value stays as it was.
      if (v->ID == id) v->ID = 0;
      ClearElements(v->Array, id);
    } else if (auto* list = f.AsValueArray()) {
      if (!*list) continue;
      for (auto& e : **list) {
        if (e.ID == id) e.ID = 0;
        ClearElements(e.Array, id);
      }
    } else if (auto* r = f.AsVariableReference()) {
      if (r->ID == id) r->ID = 0;
    } else if (auto* t = f.AsTriggerReference()) {
      if (t->ID == id) t->ID = 0;
    }
  }
}

// ---- TriggeredNode, EntryNode

bool TriggeredNode::ContainsTrigger(int32_t id) const { return Holds(Triggers, id); }

void TriggeredNode::ClearSaves(Brain& brain) {
  for (int32_t id : Triggers)
    if (NodeTrigger* t = brain.GetNodeTrigger(id)) t->ClearSaves();
}

// Entries in Triggers are erased and not zeroed, since their positions carry no meaning as field
// slots do.
void TriggeredNode::ClearValue(int32_t id) {
  LayerNode::ClearValue(id);
  EraseAll(Triggers, id);
}

// Building an entry node also adds an "Init" trigger to the brain, so the brain must be ready to
// take triggers by then.
EntryNode::EntryNode(Brain& brain) : Init(brain.AddNodeTrigger("Init")) {}

// Init is kept outside the Triggers list, so it needs its own test.
bool EntryNode::ContainsTrigger(int32_t id) const { return Init == id || TriggeredNode::ContainsTrigger(id); }

// ---- ActionNode

BaseAction* ActionNode::Action() const { return dynamic_cast<BaseAction*>(Attachment()); }

bool ActionNode::IsImmediate() const {
  const BaseAction* a = Action();
  return a && a->IsImmediate();
}

void ActionNode::Enter(State& state, int layer, int32_t id) const {
  LayerState& ls = state.Layers[layer];
  NodeState record;
  // The action fills a local record that is stored afterwards, so each entry starts from fresh
  // values and replaces a record left under the same id. Extensions begin only once the action's
  // record is in place.
  if (BaseAction* a = Action()) a->Enter(state, layer, record.Values);
  ls.SetState(id, record);
  Brain* brain = state.Brain();
  for (int32_t e : Extensions)
    if (const ExtensionNode* node = brain ? brain->GetExtension(e) : nullptr) node->Begin(state, layer, e);
}

AIResult ActionNode::Update(State& state, int layer, int32_t /*id*/, NodeState& nodeState) const {
  AIResult result;
  // While the node holds, the action is skipped and the caller gets a default AIResult.
  if (BaseAction* a = Action(); a && !nodeState.IsHolding) result = a->Update(state, layer, nodeState.Values);
  // Extensions step even while the action holds.
  Brain* brain = state.Brain();
  for (int32_t e : Extensions)
    if (const ExtensionNode* node = brain ? brain->GetExtension(e) : nullptr) node->Update(state, layer, e);
  return result;
}

void ActionNode::Escape(State& state, int layer, int32_t id) const {
  if (BaseAction* a = Action()) {
    // Exit works on a copy that is never written back, because the stored record is removed at the
    // end. The action exits before its extensions end, and the removal comes last so the record is
    // still there for all of them.
    NodeState record = state.Layers[layer].GetActionState(id);
    a->Exit(state, layer, record.Values);
  }
  Brain* brain = state.Brain();
  for (int32_t e : Extensions)
    if (const ExtensionNode* node = brain ? brain->GetExtension(e) : nullptr) node->End(state, layer, e);
  state.Layers[layer].RemoveActionState(id);
}

void ActionNode::AddTimeOutTrigger(Brain& brain) {
  // Does nothing when a time-out trigger exists, so repeated calls do not leave extra triggers in
  // the brain.
  if (TimeOutTrigger == 0) TimeOutTrigger = brain.AddNodeTrigger("Time Out");
}

void ActionNode::RemoveTimeOutTrigger(Brain& brain) {
  const int32_t id = TimeOutTrigger;
  // Zeroed before the brain removes the trigger, so the node never holds the id of a removed one.
  TimeOutTrigger = 0;
  if (id != 0) brain.RemoveNodeTrigger(id);
}

void ActionNode::RemoveExtensionAt(int index) {
  if (index >= 0 && index < static_cast<int>(Extensions.size())) Extensions.erase(Extensions.begin() + index);
}

bool ActionNode::ContainsExtension(int32_t id) const { return Holds(Extensions, id); }

bool ActionNode::ContainsTrigger(int32_t id) const {
  // An unset trigger is 0, so id 0 would match here. Ask with a real id.
  if (id == TimeOutTrigger || id == SuccessTrigger || id == FailureTrigger) return true;
  return Entry.ContainsTrigger(id) || Any.ContainsTrigger(id) || Exit.ContainsTrigger(id) ||
         Fail.ContainsTrigger(id) || TriggeredNode::ContainsTrigger(id);
}

void ActionNode::ClearSaves(Brain& brain) {
  TriggeredNode::ClearSaves(brain);
  for (int32_t id : {SuccessTrigger, FailureTrigger, TimeOutTrigger})
    if (NodeTrigger* t = brain.GetNodeTrigger(id)) t->ClearSaves();
}

void ActionNode::ClearValue(int32_t id) {
  if (TimeOutTrigger == id) TimeOutTrigger = 0;
  if (SuccessTrigger == id) SuccessTrigger = 0;
  if (FailureTrigger == id) FailureTrigger = 0;
  EraseAll(Extensions, id);
  TriggeredNode::ClearValue(id);
}

// ---- ExpressionNode, ExtensionNode

BaseExpression* ExpressionNode::Expression() const { return dynamic_cast<BaseExpression*>(Attachment()); }

// The node's id goes to the expression along with the state. A node without an expression gives a
// default Value.
Value ExpressionNode::Evaluate(int32_t id, State& state) const {
  BaseExpression* e = Expression();
  return e ? e->Evaluate(id, state) : Value();
}

BaseExtension* ExtensionNode::Extension() const { return dynamic_cast<BaseExtension*>(Attachment()); }

void ExtensionNode::Begin(State& state, int layer, int32_t id) const {
  ExtensionState record;
  if (BaseExtension* e = Extension()) e->Begin(state, layer, record);
  // Stored even when there is no extension, while Update and End then do nothing.
  state.Layers[layer].SetState(id, record);
}

void ExtensionNode::Update(State& state, int layer, int32_t id) const {
  BaseExtension* e = Extension();
  if (!e) return;
  LayerState& ls = state.Layers[layer];
  // The extension works on a copy, which takes effect only when it is written back below. Anything
  // written to the stored record meanwhile would be overwritten.
  ExtensionState record = ls.GetExtensionState(id);
  e->Update(state, layer, record);
  ls.SetState(id, record);
}

void ExtensionNode::End(State& state, int layer, int32_t id) const {
  BaseExtension* e = Extension();
  if (!e) return;
  LayerState& ls = state.Layers[layer];
  ExtensionState record = ls.GetExtensionState(id);
  e->End(state, layer, record);
  ls.RemoveExtensionState(id);
}

// ---- NodeTrigger, Trigger

bool NodeTrigger::LeadsSomewhere() const { return Target > 0 || Target == State::ExitID || Target == State::FailID; }

void NodeTrigger::ClearValue(int32_t id) {
  if (Target == id) Target = 0;
  if (Expression.ID == id) Expression.ID = 0;
}

bool NodeTrigger::IsUsingVariable(int32_t id) const {
  // An id left in Expression while the trigger has another type does not count as a use, though
  // ClearValue resets it all the same.
  return Type == NodeTriggerType::Expression && Expression.ID == id;
}

void NodeTrigger::AddValue(Brain& brain, const std::string& name, ValueType type) {
  // The trigger's values are Parameter variables created in the brain for it. RemoveValueAt and
  // ClearValues remove them from the brain as well as from this list.
  Values.push_back(brain.AddVariable(type, name, VariableClass::Parameter));
}

void NodeTrigger::RemoveValueAt(Brain& brain, int index) {
  if (index < 0 || index >= static_cast<int>(Values.size())) return;
  const int32_t id = Values[index];
  Values.erase(Values.begin() + index);
  brain.RemoveVariable(id);
}

void NodeTrigger::ClearValues(Brain& brain) {
  std::vector<int32_t> ids;
  // Moves the ids out first, so Values is already empty while the brain removes the variables, and
  // the loop does not depend on what a removal does to that list.
  ids.swap(Values);
  for (int32_t id : ids) brain.RemoveVariable(id);
}

bool NodeTrigger::ContainsValue(int32_t id) const { return Holds(Values, id); }

void NodeTrigger::AddSave(int32_t id) {
  // Keeps each save once, even when it reads several parameters of the same transition.
  if (!Holds(Saves, id)) Saves.push_back(id);
}

void Trigger::RemoveValueAt(int index) {
  // Only drops the entry; unlike NodeTrigger::RemoveValueAt it takes no brain and removes no
  // variable.
  if (index >= 0 && index < static_cast<int>(Values.size())) Values.erase(Values.begin() + index);
}

// ---- Layer

Layer::Layer(Brain& brain, std::string name) : Name(std::move(name)), Entry(brain) {
  Entry.EditorPosition = {0.0f, -100.0f};
  Any.EditorPosition = {0.0f, -200.0f};
}

// The layer lists hold ids only, so removing one leaves the node itself in the brain.
void Layer::RemoveAction(int32_t id) { EraseFirst(Actions, id); }
void Layer::RemoveComment(int32_t id) { EraseFirst(Comments, id); }
void Layer::RemoveExpression(int32_t id) { EraseFirst(Expressions, id); }
bool Layer::ContainsAction(int32_t id) const { return Holds(Actions, id); }
bool Layer::ContainsComment(int32_t id) const { return Holds(Comments, id); }
bool Layer::ContainsExpression(int32_t id) const { return Holds(Expressions, id); }

namespace {

// Follows one save expression through its operands to the transition parameters it reads, and
// records the save under the triggers that own them. If save 7 reads expression 8 and that reads a
// parameter of trigger T, WalkNode(7) reaches WalkNode(8), T gets save 7 and both calls return
// true. The visited set belongs to one walk, so each save needs a new object.
class SaveWalk {
 public:
  SaveWalk(Brain& brain, int32_t save) : brain_(brain), save_(save), triggers_(brain.AllNodeTriggers()) {}

  // Whether any parameter of the expression node reads a transition's value. Every
  // parameter is examined, so the save lands under every transition it depends on.
  bool WalkNode(int32_t nodeId) {
    // Expressions may refer to each other in a cycle; each node is walked once.
    if (!visited_.insert(nodeId).second) return false;
    const ExpressionNode* node = brain_.GetExpression(nodeId);
    if (!node) return false;
    bool found = false;
    for (const auto& f : node->Fields()) {
      if (const Value* v = f.AsValue()) {
        // The |= still calls Check once found is true; a short-circuit || would skip the remaining
        // operands and miss their triggers.
        found |= Check(*v);
      } else if (auto* list = f.AsValueArray(); list && *list) {
        for (const auto& e : **list) found |= Check(e);
      }
    }
    // A node reached a second time answers false, but nothing is lost: its first visit passes the
    // result up to the starting node.
    return found;
  }

 private:
  bool Check(const Value& v) {
    if (v.ID <= 0) return false;
    // An id that names an expression is followed further; only the others are looked up as
    // variables.
    if (brain_.GetExpression(v.ID)) return WalkNode(v.ID);
    const Variable* var = brain_.GetVariable(v.ID);
    if (!var || var->Class != VariableClass::Parameter) return false;
    for (NodeTrigger* t : triggers_)
      if (t && t->ContainsValue(v.ID)) t->AddSave(save_);
    // The answer rests on the variable's class alone, whether or not a listed trigger holds it.
    return true;
  }

  Brain& brain_;
  int32_t save_;
  std::vector<NodeTrigger*> triggers_;
  std::unordered_set<int32_t> visited_;
};

}  // namespace

// The old saves are cleared from the layer's nodes before the first walk, because AddSave only
// adds and a later clear would wipe new entries.
void Layer::RebuildSaveDatabase(Brain& brain) {
  GlobalSaves.clear();
  Entry.ClearSaves(brain);
  Any.ClearSaves(brain);
  for (int32_t id : Actions)
    if (ActionNode* a = brain.GetAction(id)) a->ClearSaves(brain);
  for (int32_t id : Expressions) {
    const ExpressionNode* node = brain.GetExpression(id);
    const BaseExpression* e = node ? node->Expression() : nullptr;
    // Other expressions are not starting points, but a walk still passes through them when a save
    // refers to them.
    if (!e || !e->IsSave()) continue;
    // A save that reads no transition parameter goes into GlobalSaves; otherwise the walk has
    // already filed it under its triggers.
    if (!SaveWalk(brain, id).WalkNode(id)) GlobalSaves.push_back(id);
  }
}

}  // namespace Ostrim::AI
