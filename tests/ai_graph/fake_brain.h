/*
 * Answers the graph lookups of BrainBase from plain maps, so node code can run against nodes a
 * test places by hand. Tests write to the public maps directly, taking ids from Next, or use the
 * add methods for variables and triggers. The lookups hand out pointers into the maps, which stay
 * valid until that entry is erased.
 */
#pragma once
// A small in-memory graph for node tests: maps by id in one shared sequence.
#include <map>
#include <memory>

#include "ai_graph/brain_base.h"
#include "ai_graph/nodes.h"

namespace Ostrim::AI::test {

class FakeBrain : public BrainBase {
 public:
  std::map<int32_t, ActionNode> Actions;
  std::map<int32_t, Variable> Variables;
  std::map<int32_t, ExpressionNode> Expressions;
  std::map<int32_t, ExtensionNode> ExtensionNodes;
  std::map<int32_t, NodeTrigger> NodeTriggers;
  int32_t LastId = 0;

  // The first id is 1, and removed ids are not handed out again.
  int32_t Next() { return ++LastId; }

  ActionNode* GetAction(int32_t id) const override { return Find(Actions, id); }
  Variable* GetVariable(int32_t id) const override { return Find(Variables, id); }
  ExpressionNode* GetExpression(int32_t id) const override { return Find(Expressions, id); }
  ExtensionNode* GetExtension(int32_t id) const override { return Find(ExtensionNodes, id); }
  NodeTrigger* GetNodeTrigger(int32_t id) const override { return Find(NodeTriggers, id); }
  std::vector<NodeTrigger*> AllNodeTriggers() const override {
    std::vector<NodeTrigger*> all;
    for (auto& [id, t] : NodeTriggers) all.push_back(const_cast<NodeTrigger*>(&t));
    return all;
  }
  std::string GetText(int32_t id) const override {
    // Negative ids name builtins: -3 asks for builtin 3. An unknown one falls through to "None".
    if (id < 0 && BuiltinName(-id)) return BuiltinName(-id);
    if (auto* v = GetVariable(id)) return v->Name;
    return "None";
  }
  int32_t AddNodeTrigger(const std::string& name) override {
    const int32_t id = Next();
    NodeTriggers[id].Name = name;
    return id;
  }
  int32_t AddVariable(ValueType type, const std::string& name, VariableClass cls) override {
    const int32_t id = Next();
    Variable& v = Variables[id];
    v.Name = name;
    v.Value.Type = type;
    v.Class = cls;
    return id;
  }
  void RemoveVariable(int32_t id) override { Variables.erase(id); }
  void RemoveNodeTrigger(int32_t id) override { NodeTriggers.erase(id); }

 private:
  template <class M>
  static typename M::mapped_type* Find(const M& m, int32_t id) {
    // Uses find, not operator[], so asking for an unknown id gives null without creating an entry.
    auto it = m.find(id);
    return it == m.end() ? nullptr : const_cast<typename M::mapped_type*>(&it->second);
  }
};

}  // namespace Ostrim::AI::test
