#pragma once
// The records a behaviour graph is made of: layers, nodes, transitions (node triggers),
// variables and custom triggers. They refer to each other by id in the graph's shared id
// space (0 is none). Nodes carry their work in an attached behaviour object; they keep no
// per-character state, which lives in the interpreter's layer records, so one graph serves
// any number of characters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai_graph/ai_event.h"
#include "ai_graph/behaviour.h"
#include "ai_graph/value.h"

namespace Ostrim::AI {

class Brain;
class State;
struct NodeState;

// Base of nodes and transitions: authoring layout only, never stored.
class Editable {
 public:
  virtual ~Editable() = default;
  float LabelWidth = 100;
  float PropertyWidth = 200;
  virtual void AdjustPropertyWidth(Brain& /*brain*/) {}
};

class LayerNode : public Editable {
 public:
  int32_t Parent = 0;  // the super action holding the node; 0 at a layer's top level
  eng::Vec2 EditorPosition{0.0f};
  float EditorWidth = 100;
  float EditorHeight = 100;

  Behaviour* Attachment() const { return attachment_.get(); }
  const std::vector<Field>& Fields() const { return fields_; }
  // Attaches a behaviour object (or none) and lists its fields.
  void SetAttachment(std::shared_ptr<Behaviour> attachment);

  // Value slots for the authoring tool: a Value field is one slot, a Value-array field one
  // slot per element. Past the last slot GetValue answers an empty value and SetValue does nothing.
  Value GetValue(int index) const;
  void SetValue(int index, const Value& value);

  virtual bool IsUsingVariable(int32_t id) const;
  // Drops every reference to `id` from the attachment's parameters; values keep their payload.
  virtual void ClearValue(int32_t id);

  // Parameter storage: the attachment's class and its parameters by field, as stored. An
  // absent array (nullopt / null) differs from an empty one.
  std::string _type;
  std::optional<std::vector<std::string>> _fieldNames;
  std::optional<ValueArray> _serializedValues;
  std::shared_ptr<ValueArray> _serializedValueArray;
  std::optional<std::vector<VariableReference>> _serializedVariableReferences;
  std::optional<std::vector<TriggerReference>> _serializedTriggerReferences;
  std::optional<std::vector<AIEvent>> _serializedEvents;

  // Writes the attachment into the storage fields (before storing).
  void OnBeforeSerialize();
  // Rebuilds the attachment from the storage fields (after loading); false when `_type` names
  // a class the program does not have (the node then has no attachment).
  bool OnAfterDeserialize();

 private:
  Value* Slot(int index) const;
  std::shared_ptr<Behaviour> attachment_;
  std::vector<Field> fields_;
};

// A node that transitions leave, tried in the order of Triggers.
class TriggeredNode : public LayerNode {
 public:
  std::vector<int32_t> Triggers;

  virtual bool ContainsTrigger(int32_t id) const;
  virtual void ClearSaves(Brain& brain);
  void ClearValue(int32_t id) override;
};

// Where a layer or a super action starts; Init fires when none of its Triggers does.
class EntryNode : public TriggeredNode {
 public:
  int32_t Init = 0;

  EntryNode() = default;
  // Makes its "Init" trigger in the graph.
  explicit EntryNode(Brain& brain);
  bool ContainsTrigger(int32_t id) const override;
};

class ActionNode : public TriggeredNode {
 public:
  std::string Name;
  bool HasLimitedTime = false;
  Value TimeLimit{1.0f};
  int32_t TimeOutTrigger = 0;
  int32_t SuccessTrigger = 0;
  int32_t FailureTrigger = 0;
  std::vector<int32_t> Extensions;
  // The sub-graph of a super action; Exit and Fail only stand for those targets on the canvas.
  EntryNode Entry;
  TriggeredNode Any;
  TriggeredNode Exit;
  TriggeredNode Fail;
  float EditorDebugValue = 0;  // set while the node runs; display only

  // The attached action, or none for a super action (or one whose class is gone).
  BaseAction* Action() const;
  bool IsImmediate() const;

  void Enter(State& state, int layer, int32_t id) const;
  AIResult Update(State& state, int layer, int32_t id, NodeState& nodeState) const;
  void Escape(State& state, int layer, int32_t id) const;

  // Bring the result triggers in line with the marks of the action's class (or "Done" and
  // "Failure" without parameters for a node without action).
  void ManageSuccessTrigger(Brain& brain);
  void ManageFailureTrigger(Brain& brain);

  void AddTimeOutTrigger(Brain& brain);
  void RemoveTimeOutTrigger(Brain& brain);
  void AddExtension(int32_t id) { Extensions.push_back(id); }
  void RemoveExtensionAt(int index);
  bool ContainsExtension(int32_t id) const;

  bool ContainsTrigger(int32_t id) const override;
  void ClearSaves(Brain& brain) override;
  void ClearValue(int32_t id) override;
};

class ExpressionNode : public LayerNode {
 public:
  BaseExpression* Expression() const;
  // An empty value when the node has no expression (its class was missing at load).
  Value Evaluate(int32_t id, State& state) const;
};

class ExtensionNode : public LayerNode {
 public:
  int32_t Owner = 0;

  BaseExtension* Extension() const;
  void Begin(State& state, int layer, int32_t id) const;
  void Update(State& state, int layer, int32_t id) const;
  void End(State& state, int layer, int32_t id) const;
};

class CommentNode : public LayerNode {
 public:
  std::string Text;
};

enum class NodeTriggerType : int32_t { Basic = 0, Expression = 1, Custom = 2, Event = 3 };

// A transition. Basic triggers fire only when their owner fires them; the other kinds when
// the interpreter finds their condition met. Saves are evaluated before it is taken.
class NodeTrigger : public Editable {
 public:
  std::string Name;
  int32_t Target = 0;  // an action node, or a special target of the interpreter; 0 none
  int32_t Owner = 0;
  NodeTriggerType Type = NodeTriggerType::Basic;
  int32_t ID = 0;                          // Custom: the custom trigger waited for
  AIEvent Event = AIEvent::Trigger;        // Event: the event waited for
  Ostrim::AI::Value Expression;            // Expression: the condition, always a reference
  bool ExpressionValue = false;            // Expression: fires when the condition reads this
  std::vector<int32_t> Values;             // parameter variables, in slot order
  std::vector<int32_t> Saves;              // save expressions evaluated when it fires
  float EditorDebugValue = 0;

  // A trigger can be taken only towards a node or out of its super action.
  bool LeadsSomewhere() const;

  void ClearValue(int32_t id);
  bool IsUsingVariable(int32_t id) const;
  void AddValue(Brain& brain, const std::string& name, ValueType type);
  void RemoveValueAt(Brain& brain, int index);
  void ClearValues(Brain& brain);
  bool ContainsValue(int32_t id) const;
  void AddSave(int32_t id);
  void ClearSaves() { Saves.clear(); }
};

struct TriggerValue {
  std::string Name;
  ValueType Type = ValueType::Unknown;
};

// A custom trigger that actions set off by id, with the kinds of the values it carries.
struct Trigger {
  std::string Name;
  std::vector<TriggerValue> Values;
  void AddValue(const std::string& name, ValueType type) { Values.push_back({name, type}); }
  void RemoveValueAt(int index);
};

enum class VariableClass : int32_t { Listed = 0, Visible = 1, Parameter = 2 };

struct Variable {
  std::string Name;
  Ostrim::AI::Value Value;  // initial value; its Type is the kind the variable holds
  VariableClass Class = VariableClass::Listed;
  int32_t OwningNode = 0;
  bool HasConnection = false;
};

class Layer {
 public:
  std::string Name;
  bool IsFreezingLayersAbove = false;
  std::vector<int32_t> Actions;      // every action node of the layer, at any depth
  std::vector<int32_t> Expressions;  // every expression node of the layer
  std::vector<int32_t> GlobalSaves;  // save expressions no transition feeds
  std::vector<int32_t> Comments;
  EntryNode Entry;
  TriggeredNode Any;

  Layer() = default;
  // A new layer: its entry (with its "Init" trigger) at (0, -100), its any node at (0, -200).
  Layer(Brain& brain, std::string name);

  void AddAction(int32_t id) { Actions.push_back(id); }
  void AddComment(int32_t id) { Comments.push_back(id); }
  void AddExpression(int32_t id, bool /*isSave*/) { Expressions.push_back(id); }
  void RemoveAction(int32_t id);
  void RemoveComment(int32_t id);
  void RemoveExpression(int32_t id);
  bool ContainsAction(int32_t id) const;
  bool ContainsComment(int32_t id) const;
  bool ContainsExpression(int32_t id) const;

  // Files every save expression under the transitions that deliver a value it reads, or
  // under GlobalSaves when no transition does.
  void RebuildSaveDatabase(Brain& brain);
};

}  // namespace Ostrim::AI
