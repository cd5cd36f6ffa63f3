/*
 * Checks graph nodes, triggers and layers directly: the tests call Enter, Update and Escape by
 * hand, without going through State::Update. Nodes refer to triggers, variables and extensions by
 * id while the Brain holds the records, so several checks look at both sides. Probe, Counter and
 * Operand count calls or return a set value, which shows what a node did with them. One fixture
 * steps a node through a State with two layers; the other sorts variable-storing expressions under
 * the triggers whose values they read.
 */
#include "ai_graph/nodes.h"

#include <gtest/gtest.h>

#include "ai_graph/state.h"
#include "ai_graph/brain.h"

namespace Ostrim::AI {
namespace {


// An action with a Value, a Value list, both reference kinds and an unstored number.
struct Probe : BaseAction {
  Value A;
  std::shared_ptr<ValueArray> B;
  VariableReference Var;
  TriggerReference Trig;
  // Listed with monostate instead of a pointer, so it counts as one of the five fields yet offers
  // nothing to read or write.
  float Plain = 0;

  int enters = 0, updates = 0, exits = 0;
  // A copy, because Escape removes the node's record from the layer and the scratch could not be
  // read there afterwards.
  ActionState seenAtExit;
  std::vector<Field> Fields() override {
    return {{"A", &A}, {"B", &B}, {"Var", &Var}, {"Trig", &Trig}, {"Plain", std::monostate{}}};
  }
  void Enter(State&, int, ActionState& values) override {
    ++enters;
    // Differs from the default 0: a 7 in the layer's record shows that Enter was handed that
    // record, and a 0 at exit shows that Enter never ran.
    values.Count = 7;
  }
  AIResult Update(State&, int, ActionState& values) override {
    ++updates;
    values.Time += 1;
    return {AIResultType::Success, 0, nullptr, false};
  }
  void Exit(State&, int, ActionState& values) override {
    ++exits;
    seenAtExit = values;
  }
};

// Begin sets Count to 1 and each Update adds 1, so a 2 after one step shows that both calls worked
// on the same stored record.
struct Counter : BaseExtension {
  int begins = 0, updates = 0, ends = 0;
  std::vector<Field> Fields() override { return {}; }
  void Begin(State&, int, ExtensionState& s) override {
    ++begins;
    s.Count = 1;
  }
  void Update(State&, int, ExtensionState& s) override {
    ++updates;
    s.Count += 1;
  }
  void End(State&, int, ExtensionState&) override { ++ends; }
};

// An expression with a single operand; IsSave marks the variable-storing kind.
struct Operand : BaseExpression {
  Value In;
  std::shared_ptr<ValueArray> List;
  bool save = false;
  Operand(Value in, bool isSave) : In(std::move(in)), save(isSave) {}
  std::vector<Field> Fields() override { return {{"In", &In}, {"List", &List}}; }
  // The operand comes back unresolved: a Value that is a reference is returned as that reference.
  Value Evaluate(int, State&) override { return In; }
  ValueType GetReturnType(const Brain&) const override { return In.Type; }
  bool IsSave() const override { return save; }
};

TEST(LayerRecord, NewLayerGetsEntryWithInitTriggerAndPlacedNodes) {
  Brain brain;
  Layer layer(brain, "Combat");
  EXPECT_EQ(layer.Name, "Combat");
  // A fresh brain hands out 1 as its first id, and the layer constructor spends it on the Init
  // trigger. The layer's entry keeps the id; the trigger itself lives in the brain.
  EXPECT_EQ(layer.Entry.Init, 1);
  ASSERT_NE(brain.GetNodeTrigger(1), nullptr);
  EXPECT_EQ(brain.GetNodeTrigger(1)->Name, "Init");
  EXPECT_EQ(brain.GetNodeTrigger(1)->Type, NodeTriggerType::Basic);
  EXPECT_EQ(layer.Entry.EditorPosition, eng::Vec2(0, -100));
  EXPECT_EQ(layer.Any.EditorPosition, eng::Vec2(0, -200));
  EXPECT_TRUE(layer.Entry.ContainsTrigger(1));
  EXPECT_FALSE(layer.Any.ContainsTrigger(1));

  // Duplicates are kept: the list becomes 4, 5, 4, and removing 4 once leaves 5, 4.
  layer.AddAction(4);
  layer.AddAction(5);
  layer.AddAction(4);
  layer.RemoveAction(4);
  EXPECT_EQ(layer.Actions, (std::vector<int32_t>{5, 4})) << "removal takes the first occurrence only";
  layer.AddExpression(8, true);
  layer.AddComment(9);
  EXPECT_TRUE(layer.ContainsExpression(8));
  EXPECT_TRUE(layer.ContainsComment(9));
  layer.RemoveComment(9);
  EXPECT_FALSE(layer.ContainsComment(9));
}

TEST(LayerNodeSlots, ValueFieldsAndListElementsAreAddressedInOrder) {
  auto probe = std::make_shared<Probe>();
  probe->A = Value(1.0f);
  probe->B = std::make_shared<ValueArray>(ValueArray{Value(10.0f), Value(20.0f), Value(30.0f)});
  ActionNode node;
  node.SetAttachment(probe);
  ASSERT_EQ(node.Fields().size(), 5u);

  // Slot 0 is A and slots 1 to 3 are the elements of B, so slot 2 reads 20. The two references and
  // Plain take no slot, which puts 4 past the end; there, as at -1, the answer is an empty value.
  EXPECT_EQ(node.GetValue(0).Float(), 1.0f);
  EXPECT_EQ(node.GetValue(2).Float(), 20.0f);
  EXPECT_EQ(node.GetValue(3).Float(), 30.0f);
  EXPECT_EQ(node.GetValue(4).Type, ValueType::Unknown);
  EXPECT_EQ(node.GetValue(-1).Type, ValueType::Unknown);

  node.SetValue(1, Value("first"));
  EXPECT_EQ((*probe->B)[0].Text, "first");
  // A write past the last slot is dropped; it does not append to the list.
  node.SetValue(4, Value("nowhere"));
  EXPECT_EQ(probe->B->size(), 3u);

  probe->B.reset();
  EXPECT_EQ(node.GetValue(1).Type, ValueType::Unknown) << "an absent list has no slots";
}

TEST(ReferenceMaintenance, ClearValueTurnsReferencesIntoConstantsAndDropsIds) {
  auto probe = std::make_shared<Probe>();
  // A carries a literal vector and an id at once, so the test can tell that clearing resets the id
  // and leaves the type and vector behind as the constant.
  probe->A = Value(eng::Vec3(1, 2, 3));
  probe->A.ID = 9;
  probe->A.Array = std::make_shared<ValueArray>(ValueArray{Value::Variable(ValueType::Float, 9)});
  // Puts a reference two lists deep, inside a list that is itself an element of B, so clearing has
  // to descend into nested arrays.
  auto inner = std::make_shared<ValueArray>(ValueArray{Value::Variable(ValueType::Float, 9)});
  probe->B = std::make_shared<ValueArray>(
      ValueArray{Value::Variable(ValueType::Float, 9), Value(inner, 1, ValueType::Float), Value::Variable(ValueType::Float, 3)});
  probe->Var.ID = 9;
  probe->Trig.ID = 9;

  ActionNode node;
  node.SetAttachment(probe);
  // 9 occurs twice here and in Extensions, so removing just the first match would leave one
  // behind. The result triggers hold a single id each and go to 0 instead.
  node.Triggers = {9, 2, 9};
  node.SuccessTrigger = 9;
  node.FailureTrigger = 2;
  node.TimeOutTrigger = 9;
  node.Extensions = {9, 5, 9};

  EXPECT_TRUE(node.IsUsingVariable(9));
  node.ClearValue(9);

  EXPECT_EQ(probe->A.ID, 0);
  EXPECT_EQ(probe->A.Type, ValueType::Vector3);
  EXPECT_EQ(probe->A.Vector, eng::Vec3(1, 2, 3));
  EXPECT_EQ((*probe->A.Array)[0].ID, 0);
  EXPECT_EQ((*probe->B)[0].ID, 0);
  EXPECT_EQ((*inner)[0].ID, 0);
  EXPECT_EQ((*probe->B)[2].ID, 3) << "other references stay";
  EXPECT_EQ(probe->Var.ID, 0);
  EXPECT_EQ(probe->Trig.ID, 0);
  EXPECT_EQ(node.Triggers, std::vector<int32_t>{2});
  EXPECT_EQ(node.SuccessTrigger, 0);
  EXPECT_EQ(node.TimeOutTrigger, 0);
  EXPECT_EQ(node.FailureTrigger, 2);
  EXPECT_EQ(node.Extensions, std::vector<int32_t>{5});
  EXPECT_FALSE(node.IsUsingVariable(9));

  ActionNode bare;  // no attachment: nothing to clear, nothing used
  bare.Triggers = {9};
  // The trigger list belongs to the node itself, so it is cleared even when there are no
  // attachment fields to walk.
  bare.ClearValue(9);
  EXPECT_TRUE(bare.Triggers.empty());
  EXPECT_FALSE(bare.IsUsingVariable(0));
}

TEST(ReferenceMaintenance, ActionNodeContainsTriggersOfItsSubGraphAndResults) {
  ActionNode node;
  node.TimeOutTrigger = 1;
  node.SuccessTrigger = 2;
  node.FailureTrigger = 3;
  node.Entry.Init = 4;
  node.Any.Triggers = {5};
  node.Exit.Triggers = {6};
  node.Fail.Triggers = {7};
  node.Triggers = {8};
  // Each id from 1 to 8 sits in a different place, so a lookup that skipped one place would fail
  // for its own number, which the message prints.
  for (int32_t id = 1; id <= 8; ++id) EXPECT_TRUE(node.ContainsTrigger(id)) << id;
  EXPECT_FALSE(node.ContainsTrigger(9));
}

TEST(ReferenceMaintenance, NodeTriggerReferencesAndParameterVariables) {
  Brain brain;
  NodeTrigger t;
  t.Target = 6;
  // Target and condition share the id 6, so a single ClearValue call has to reset both.
  t.Expression = Value::Variable(ValueType::Boolean, 6);
  EXPECT_FALSE(t.IsUsingVariable(6)) << "only an expression trigger uses its condition";
  t.Type = NodeTriggerType::Expression;
  EXPECT_TRUE(t.IsUsingVariable(6));
  t.ClearValue(6);
  EXPECT_EQ(t.Target, 0);
  EXPECT_EQ(t.Expression.ID, 0);

  t.AddValue(brain, "Position", ValueType::Vector3);
  t.AddValue(brain, "Object", ValueType::SceneObject);
  ASSERT_EQ(t.Values.size(), 2u);
  const Variable* v = brain.GetVariable(t.Values[1]);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Class, VariableClass::Parameter);
  EXPECT_EQ(v->Value.Type, ValueType::SceneObject);

  const int32_t first = t.Values[0];
  // Index 5 is out of range for two values and changes nothing.
  t.RemoveValueAt(brain, 5);
  EXPECT_EQ(t.Values.size(), 2u);
  // Removing a value also deletes its variable from the brain, which is why the id is saved first.
  t.RemoveValueAt(brain, 0);
  EXPECT_EQ(brain.GetVariable(first), nullptr);
  EXPECT_FALSE(t.ContainsValue(first));
  t.ClearValues(brain);
  EXPECT_TRUE(t.Values.empty());
  EXPECT_TRUE(brain.Variables.empty());

  // Saves behave as a set: adding 3 again leaves one entry, unlike a layer's action list, which
  // keeps duplicates.
  t.AddSave(3);
  t.AddSave(3);
  EXPECT_EQ(t.Saves, std::vector<int32_t>{3});
}

TEST(ReferenceMaintenance, OnlyNodesAndExitsAreTargetsThatLeadSomewhere) {
  // Exit and Fail are reserved ids that a transition may lead to. Entry and Any are reserved too
  // but are no destinations, and 0 is a trigger without a target.
  const std::pair<int32_t, bool> cases[] = {{5, true}, {State::ExitID, true}, {State::FailID, true},
                                            {0, false}, {State::EntryID, false}, {State::AnyID, false}};
  for (auto [target, leads] : cases) {
    NodeTrigger t;
    t.Type = NodeTriggerType::Expression;
    t.Target = target;
    EXPECT_EQ(t.LeadsSomewhere(), leads) << target;
  }
}

TEST(ActionNodeRecords, TimeOutTriggerIsMadeOnceAndRemovedFromTheGraph) {
  Brain brain;
  ActionNode node;
  node.AddTimeOutTrigger(brain);
  const int32_t id = node.TimeOutTrigger;
  ASSERT_NE(brain.GetNodeTrigger(id), nullptr);
  EXPECT_EQ(brain.GetNodeTrigger(id)->Name, "Time Out");
  // A second call keeps the existing trigger; a new one would leave the first in the brain with no
  // node pointing at it.
  node.AddTimeOutTrigger(brain);
  EXPECT_EQ(node.TimeOutTrigger, id);
  node.RemoveTimeOutTrigger(brain);
  EXPECT_EQ(node.TimeOutTrigger, 0);
  EXPECT_EQ(brain.GetNodeTrigger(id), nullptr);

  node.AddExtension(3);
  node.AddExtension(4);
  // Index 7 is out of range and ignored; index 0 then removes 3 and leaves 4.
  node.RemoveExtensionAt(7);
  node.RemoveExtensionAt(0);
  EXPECT_EQ(node.Extensions, std::vector<int32_t>{4});
  EXPECT_TRUE(node.ContainsExtension(4));
  EXPECT_EQ(node.TimeLimit.Type, ValueType::Float);
  EXPECT_EQ(node.TimeLimit.Float(), 1.0f);
}

class RunningNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    probe = std::make_shared<Probe>();
    counter = std::make_shared<Counter>();
    brain.Extensions[20].SetAttachment(counter);
    brain.Extensions[21];  // an extension whose class is missing
    node.SetAttachment(probe);
    node.Extensions = {20, 99, 21};  // 99 names nothing
    state.Setup(&brain, nullptr);
    // The brain has no layers here, so the state's layers are sized by hand after Setup. With two
    // of them, a test can work on layer 1 and check that layer 0 stays untouched.
    state.Layers.resize(2);
  }
  Brain brain;
  std::shared_ptr<Probe> probe;
  std::shared_ptr<Counter> counter;
  // Not stored in the brain: the tests pass its layer and id with each call, and the state keeps
  // its record under that id.
  ActionNode node;
  State state;
};

TEST_F(RunningNodes, EnterStepAndEscapeRunActionAndExtensions) {
  node.Enter(state, 1, 4);
  LayerState& ls = state.Layers[1];
  EXPECT_EQ(probe->enters, 1);
  EXPECT_EQ(ls.GetActionState(4).Values.Count, 7);
  EXPECT_EQ(ls.ActiveActions, std::vector<int32_t>{4});
  EXPECT_EQ(counter->begins, 1);
  EXPECT_EQ(ls.GetExtensionState(20).Count, 1);
  // 99 has no record in the brain and is skipped, while 21 exists and is listed as active although
  // it has no class to begin.
  EXPECT_EQ(ls.ActiveExtensions, (std::vector<int32_t>{20, 21})) << "a missing class still gets its record";

  // Works on a copy. Update changes the record it is given, so the layer's own record stays as
  // Enter left it until SetState writes the copy back.
  NodeState record = ls.GetActionState(4);
  EXPECT_EQ(node.Update(state, 1, 4, record).Type, AIResultType::Success);
  EXPECT_EQ(record.Values.Time, 1.0f);
  EXPECT_EQ(ls.GetExtensionState(20).Count, 2);

  record.IsHolding = true;
  EXPECT_EQ(node.Update(state, 1, 4, record).Type, AIResultType::Nothing);
  EXPECT_EQ(probe->updates, 1) << "a holding action is not called";
  EXPECT_EQ(counter->updates, 2) << "extensions step while the action holds";

  // Needed before Escape, which hands Exit the layer's record: without it Exit would see Time 0
  // instead of 1.
  ls.SetState(4, record);
  node.Escape(state, 1, 4);
  EXPECT_EQ(probe->exits, 1);
  EXPECT_EQ(probe->seenAtExit.Time, 1.0f);
  EXPECT_EQ(counter->ends, 1);
  EXPECT_TRUE(ls.ActionStates.empty());
  EXPECT_EQ(ls.ActiveExtensions, std::vector<int32_t>{21}) << "an extension without class is never ended";
  EXPECT_TRUE(state.Layers[0].ActionStates.empty());
}

TEST_F(RunningNodes, EscapeOfANodeNeverEnteredExitsWithZeroScratch) {
  // The layer knows node 8 but not node 4. Escaping 4 must still call Exit, with empty scratch,
  // and must leave 8 active.
  state.Layers[1].SetState(8, NodeState{2, false, 0, false, {}});
  node.Escape(state, 1, 4);
  EXPECT_EQ(probe->exits, 1);
  EXPECT_EQ(probe->seenAtExit.Count, 0);
  EXPECT_EQ(probe->seenAtExit.Time, 0.0f);
  EXPECT_EQ(state.Layers[1].ActiveActions, std::vector<int32_t>{8});
}

TEST_F(RunningNodes, SuperActionStepAnswersNothingButStepsItsExtensions) {
  // Without an attachment the node has no action to call, so Enter, Update and Escape deal with
  // its record and extensions alone.
  ActionNode super;
  super.Extensions = {20};
  super.Enter(state, 0, 6);
  NodeState record = state.Layers[0].GetActionState(6);
  EXPECT_EQ(super.Update(state, 0, 6, record).Type, AIResultType::Nothing);
  EXPECT_FALSE(super.IsImmediate());
  EXPECT_EQ(counter->updates, 1);
  super.Escape(state, 0, 6);
  EXPECT_TRUE(state.Layers[0].ActionStates.empty());
}

TEST(ExpressionNodes, EvaluateThroughTheExpressionOrAnswerEmpty) {
  State state;
  ExpressionNode node;
  EXPECT_EQ(node.Evaluate(3, state).Type, ValueType::Unknown);
  node.SetAttachment(std::make_shared<Operand>(Value(4.0f), false));
  EXPECT_EQ(node.Evaluate(3, state).Float(), 4.0f);
}

class SaveDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the default-constructed layer, because building it with the brain is what creates
    // the Init trigger that a later test uses.
    layer = Layer(brain, "Main");
    // Action 4 with a success trigger that delivers one parameter variable.
    ActionNode& action = brain.Actions[4];
    action.SuccessTrigger = brain.AddNodeTrigger("Found");
    // AddValue creates the parameter variable in the brain and stores its id in the trigger's
    // Values, where the next line picks it up.
    brain.NodeTriggers[action.SuccessTrigger].AddValue(brain, "Object", ValueType::SceneObject);
    param = brain.NodeTriggers[action.SuccessTrigger].Values[0];
    ordinary = brain.AddVariable(ValueType::Float, "Health", VariableClass::Listed);
    layer.AddAction(4);
  }
  int32_t AddExpression(Value in, bool save) {
    // The id is taken before anything else, so successive calls get consecutive ids; the cycle
    // test relies on this.
    const int32_t id = brain.generateId();
    brain.Expressions[id].SetAttachment(std::make_shared<Operand>(std::move(in), save));
    layer.AddExpression(id, save);
    return id;
  }
  NodeTrigger& Success() { return brain.NodeTriggers[brain.Actions[4].SuccessTrigger]; }

  Brain brain;
  Layer layer;
  int32_t param = 0;
  int32_t ordinary = 0;
};

TEST_F(SaveDatabase, SavesReadingDeliveredValuesGoUnderTheirTransitionOthersAreGlobal) {
  const int32_t direct = AddExpression(Value::Variable(ValueType::SceneObject, param), true);
  const int32_t reader = AddExpression(Value::Variable(ValueType::SceneObject, param), false);
  // Reaches the delivered value in two steps: its operand names reader, and reader's operand names
  // param. The walk has to follow expressions to find the transition.
  const int32_t nested = AddExpression(Value::Variable(ValueType::SceneObject, reader), true);
  // This save and the next two read a constant, a listed variable and a builtin. None of these is
  // delivered by a transition, so they end up global.
  const int32_t constant = AddExpression(Value(3.0f), true);
  const int32_t plain = AddExpression(Value::Variable(ValueType::Float, ordinary), true);
  const int32_t builtin = AddExpression(Value::Builtin(BuiltinValue::Self), true);

  layer.RebuildSaveDatabase(brain);
  EXPECT_EQ(Success().Saves, (std::vector<int32_t>{direct, nested})) << "the non-save reader is no save";
  EXPECT_EQ(layer.GlobalSaves, (std::vector<int32_t>{constant, plain, builtin}));

  layer.RebuildSaveDatabase(brain);
  EXPECT_EQ(Success().Saves, (std::vector<int32_t>{direct, nested})) << "a rebuild starts from empty lists";
  EXPECT_EQ(layer.GlobalSaves.size(), 3u);
}

TEST_F(SaveDatabase, ListOperandsAreWalkedAndInitKeepsItsSaves) {
  // The single operand is a constant, so this save would be global if the walk ignored List, whose
  // second element reads param.
  const int32_t listed = AddExpression(Value(1.0f), true);
  auto* op = static_cast<Operand*>(brain.Expressions[listed].Expression());
  op->List = std::make_shared<ValueArray>(ValueArray{Value(2.0f), Value::Variable(ValueType::SceneObject, param)});
  // A marker id that the rebuild must leave in place, whereas the Saves of the action's success
  // trigger are emptied and filled again.
  brain.NodeTriggers[layer.Entry.Init].Saves = {77};

  layer.RebuildSaveDatabase(brain);
  EXPECT_EQ(Success().Saves, std::vector<int32_t>{listed});
  EXPECT_TRUE(layer.GlobalSaves.empty());
  EXPECT_EQ(brain.NodeTriggers[layer.Entry.Init].Saves, std::vector<int32_t>{77});
}

TEST_F(SaveDatabase, ExpressionsThatReferToEachOtherInACycleEndTheWalk) {
  // Each expression must name the other before both exist, so their ids are predicted from the
  // brain's counter. Anything taking an id between here and the second AddExpression would break
  // the cycle. The walk goes from a to b and back to a, finds no delivered value, and files a as
  // global; b is no save.
  const int32_t a = brain._id + 1, b = brain._id + 2;
  AddExpression(Value::Variable(ValueType::Float, b), true);
  AddExpression(Value::Variable(ValueType::Float, a), false);
  layer.RebuildSaveDatabase(brain);
  EXPECT_EQ(layer.GlobalSaves, std::vector<int32_t>{a});
}

TEST(CustomTriggers, ValuesAreAddedAndRemovedByIndex) {
  Trigger t;
  t.AddValue("Where", ValueType::Vector3);
  t.AddValue("Who", ValueType::SceneObject);
  // Index 2 is just past the two values and is ignored; index 0 then removes "Where", and "Who"
  // moves to the front.
  t.RemoveValueAt(2);
  t.RemoveValueAt(0);
  ASSERT_EQ(t.Values.size(), 1u);
  EXPECT_EQ(t.Values[0].Name, "Who");
  EXPECT_EQ(t.Values[0].Type, ValueType::SceneObject);
}

}  // namespace
}  // namespace Ostrim::AI
