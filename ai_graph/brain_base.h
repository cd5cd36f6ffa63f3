#pragma once
// What the graph's records and values ask of the graph asset that holds them: lookups by id
// in the shared id space, display texts, and the few edits that node triggers make to the
// asset's variables. The behaviour-graph asset implements it.
#include <cstdint>
#include <string>
#include <vector>

namespace Ostrim::AI {

class ActionNode;
class ExpressionNode;
class ExtensionNode;
class NodeTrigger;
struct Variable;
enum class ValueType : int32_t;
enum class VariableClass : int32_t;

class BrainBase {
 public:
  virtual ~BrainBase() = default;

  // Lookups answer nullptr when the id names nothing of that kind.
  virtual ActionNode* GetAction(int32_t id) const = 0;
  virtual Variable* GetVariable(int32_t id) const = 0;
  virtual ExpressionNode* GetExpression(int32_t id) const = 0;
  virtual ExtensionNode* GetExtension(int32_t id) const = 0;
  virtual NodeTrigger* GetNodeTrigger(int32_t id) const = 0;
  // Every node trigger of the graph.
  virtual std::vector<NodeTrigger*> AllNodeTriggers() const = 0;

  // A builtin's member name for a negative id, a variable's name, an expression's text, or "None".
  virtual std::string GetText(int32_t id) const = 0;

  // Edits, each taking its id from the shared sequence or clearing every reference.
  virtual int32_t AddNodeTrigger(const std::string& name) = 0;
  virtual int32_t AddVariable(ValueType type, const std::string& name, VariableClass cls) = 0;
  virtual void RemoveVariable(int32_t id) = 0;
  virtual void RemoveNodeTrigger(int32_t id) = 0;
};

}  // namespace Ostrim::AI
