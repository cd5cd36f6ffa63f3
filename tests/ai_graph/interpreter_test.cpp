// The interpreter without characters: transitions, events, super actions and resolution.
#include <gtest/gtest.h>

#include "ai_graph/brain.h"
#include "ai_graph/state.h"
#include "tests/ai_graph/graph_classes.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

using namespace test;

class Interpreter : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterTestClasses();
    b.AddLayer("Main");
  }
  // An action answering `type` (with `canHold` and `time`), placed at level `parent`.
  int32_t Step(AIResultType type, int32_t parent = 0, bool canHold = false, float time = 0) {
    auto a = std::make_shared<TestStep>();
    a->answer.Type = type;
    a->answer.CanHold = canHold;
    a->answer.Time = time;
    const int32_t id = b.AddAction(0, parent, a);
    steps[id] = a.get();
    return id;
  }
  void Start(int32_t first) {
    b.GetNodeTrigger(b.Layers[0].Entry.Init)->Target = first;
    s.Setup(&b, nullptr);
  }
  void Success(int32_t from, int32_t to) { b.GetNodeTrigger(b.GetAction(from)->SuccessTrigger)->Target = to; }
  int32_t Current() const { return s.GetCurrentNode(0); }

  Brain b;
  State s;
  std::map<int32_t, TestStep*> steps;
};

TEST_F(Interpreter, EntryStartsTheLayerAndResultsMoveIt) {
  const int32_t a = Step(AIResultType::Success), c = Step(AIResultType::Nothing);
  Success(a, c);
  Start(a);
  Frame();
  s.Update();
  EXPECT_EQ(Current(), c);
  EXPECT_EQ(steps[a]->enters, 1);
  EXPECT_EQ(steps[a]->exits, 1);
  EXPECT_EQ(steps[c]->steps, 1);
  EXPECT_FALSE(s.Layers[0].IsEntry);
}

TEST_F(Interpreter, ImmediateCycleStopsAtOneHundredTransitionsAFrame) {
  const int32_t a = Step(AIResultType::Success), c = Step(AIResultType::Success);
  Success(a, c);
  Success(c, a);
  Start(a);
  s.Update();
  const int first = steps[a]->steps + steps[c]->steps;
  EXPECT_LE(first, 101);
  EXPECT_GE(first, 100);
  s.Update();
  EXPECT_GE(steps[a]->steps + steps[c]->steps, first + 100);  // resumes next frame
}

TEST_F(Interpreter, HoldFinishAndTimeLimit) {
  // Success leading nowhere with CanHold: held for 2 s, then called again.
  const int32_t held = Step(AIResultType::Success, 0, true, 2);
  Start(held);
  for (int i = 0; i < 60; ++i) {
    Frame();
    s.Update();
  }
  EXPECT_EQ(steps[held]->steps, 1);
  for (int i = 0; i < 70; ++i) {
    Frame();
    s.Update();
  }
  EXPECT_EQ(steps[held]->steps, 2);

  // Finish: never called again while current.
  Brain other;
  other.AddLayer("Main");
  auto fin = std::make_shared<TestStep>();
  fin->answer.Type = AIResultType::Finish;
  const int32_t f = other.AddAction(0, 0, fin);
  other.GetNodeTrigger(other.Layers[0].Entry.Init)->Target = f;
  // A time limit of 0.5 s on the finished node still fires its time-out.
  ActionNode* node = other.GetAction(f);
  node->HasLimitedTime = true;
  node->TimeLimit = Value(0.5f);
  node->AddTimeOutTrigger(other);
  const int32_t after = other.AddAction(0, 0, std::make_shared<TestStep>());
  other.GetNodeTrigger(node->TimeOutTrigger)->Target = after;
  State st;
  st.Setup(&other, nullptr);
  for (int i = 0; i < 20; ++i) {
    Frame();
    st.Update();
  }
  EXPECT_EQ(fin->steps, 1);
  EXPECT_EQ(st.GetCurrentNode(0), f);
  for (int i = 0; i < 20; ++i) {
    Frame();
    st.Update();
  }
  EXPECT_EQ(st.GetCurrentNode(0), after);
}

TEST_F(Interpreter, EventAndCustomMatching) {
  const int32_t wait = Step(AIResultType::Nothing), hitNode = Step(AIResultType::Nothing),
                other = Step(AIResultType::Nothing);
  const int32_t onHit = b.AddNodeTrigger("Hit", AIEvent::GetHit);
  const int32_t onHit2 = b.AddNodeTrigger("Hit again", AIEvent::GetHit);
  b.Connect(0, 0, wait, onHit, hitNode);
  b.Connect(0, 0, hitNode, onHit2, other);
  Start(wait);
  s.Update();
  s.Feed(AIEvent::GetHit, Value(eng::Vec3(1, 2, 3)), Value(eng::Vec3(0, 1, 0)), Value(static_cast<eng::GameObject*>(nullptr)),
         false);
  s.Update();
  EXPECT_EQ(Current(), hitNode);  // the second GetHit transition finds the event consumed
  const auto& vars = b.GetNodeTrigger(onHit)->Values;
  EXPECT_EQ(s.GetValue(vars[0]).Vector3(), eng::Vec3(1, 2, 3));
  EXPECT_EQ(s.GetValue(vars[1]).Vector3(), eng::Vec3(0, 1, 0));
  EXPECT_EQ(s.GetValue(vars[2]).SceneObject(), nullptr);

  // Custom trigger 12-like: by ID, or by name with ID 0; not by name with another ID.
  const int32_t alarm = b.AddTrigger("Alarm");
  const int32_t onAlarm = b.AddNodeCustomTrigger("Alarm", alarm);
  b.Connect(0, 0, hitNode, onAlarm, wait);
  struct Row {
    int32_t id;
    const char* name;
    bool moves;
  };
  for (const Row& row : {Row{alarm, "", true}, Row{0, "Alarm", true}, Row{alarm + 100, "Alarm", false}}) {
    s.Go(0, hitNode);
    EventDesc e;
    e.Type = AIEvent::Trigger;
    e.ID = row.id;
    e.Name = row.name;
    s.Feed(e, false);
    s.Update();
    EXPECT_EQ(Current() == wait, row.moves) << row.id << " " << row.name;
  }
}

TEST_F(Interpreter, ExpressionTriggerFiresWhileConditionMatches) {
  const int32_t a = Step(AIResultType::Nothing), c = Step(AIResultType::Nothing);
  auto cond = std::make_shared<TestConst>();
  cond->Answer = Value(false);
  const int32_t e = b.AddExpression(0, 0, cond);
  const int32_t t = b.AddNodeExpressionTrigger("When false", Value::Variable(ValueType::Boolean, e));
  b.GetNodeTrigger(t)->ExpressionValue = false;
  b.Connect(0, 0, a, t, c);
  Start(a);
  s.Update();
  EXPECT_EQ(Current(), c);
  s.Go(0, a);
  s.Update();
  EXPECT_EQ(Current(), c);  // again, while the condition stays false
  cond->Answer = Value(true);
  s.Go(0, a);
  s.Update();
  EXPECT_EQ(Current(), a);
}

TEST_F(Interpreter, ExitAndFailChainsThroughSuperActions) {
  const int32_t t = b.AddSuperAction(0, 0);
  const int32_t sa = b.AddSuperAction(0, t);
  const int32_t inner = Step(AIResultType::Success, sa);
  const int32_t sibling = Step(AIResultType::Nothing, t);
  const int32_t outside = Step(AIResultType::Nothing);
  b.GetNodeTrigger(b.GetAction(t)->Entry.Init)->Target = sa;
  b.GetNodeTrigger(b.GetAction(sa)->Entry.Init)->Target = inner;
  Success(inner, State::ExitID);
  Success(sa, State::ExitID);  // S's "Done" leaves T too
  Success(t, outside);
  Start(t);
  s.Update();
  EXPECT_EQ(Current(), outside);

  // A fail at the top level stops without a move.
  State top;
  Brain flat;
  flat.AddLayer("Main");
  auto step = std::make_shared<TestStep>();
  step->answer.Type = AIResultType::Failure;
  const int32_t n = flat.AddAction(0, 0, step);
  flat.GetNodeTrigger(flat.GetAction(n)->FailureTrigger)->Target = State::FailID;
  flat.GetNodeTrigger(flat.Layers[0].Entry.Init)->Target = n;
  top.Setup(&flat, nullptr);
  top.Update();
  top.Update();
  EXPECT_EQ(top.GetCurrentNode(0), n);
  EXPECT_EQ(step->steps, 2);

  // Go into a child keeps the super action's record; to a sibling of S escapes the node only.
  s.Go(0, sa);
  s.Go(0, inner);
  EXPECT_EQ(s.Layers[0].ActionStates.count(sa), 1u);
  const int exits = steps[inner]->exits;
  s.Go(0, sibling);
  EXPECT_EQ(steps[inner]->exits, exits + 1);
  EXPECT_EQ(s.Layers[0].ActionStates.count(sa), 1u);
  (void)sibling;
}

TEST_F(Interpreter, EventsOfAnUpdateWaitForTheNextAndQueuesAreBounded) {
  auto setOff = std::make_shared<TestSetOff>();
  const int32_t a = b.AddAction(0, 0, setOff);
  const int32_t idle = Step(AIResultType::Nothing);
  Success(a, idle);
  Start(a);
  s.Update();
  ASSERT_EQ(s.Layers[0].CurrentEvents.size(), 1u);
  EXPECT_EQ(s.Layers[0].CurrentEvents[0].Type, AIEvent::Search);
  s.Update();
  EXPECT_TRUE(s.Layers[0].CurrentEvents.empty());
  // A layer that does not run keeps at most the cap of events.
  for (int i = 0; i < 500; ++i) s.Feed(AIEvent::Trigger, false);
  EXPECT_EQ(s.Layers[0].CurrentEvents.size(), LayerState::kMaxQueuedEvents);
}

TEST_F(Interpreter, PassesRepeatingOnAnUnconsumedEventAreBounded) {
  // An Any transition that always holds, with an event nobody takes waiting in the layer:
  // every pass fires it and leaves the event, so passes would repeat without end.
  const int32_t a = Step(AIResultType::Nothing);
  auto always = std::make_shared<TestConst>();
  always->Answer = Value(true);
  const int32_t e = b.AddExpression(0, 0, always);
  const int32_t t = b.AddNodeExpressionTrigger("Always", Value::Variable(ValueType::Boolean, e));
  b.GetNodeTrigger(t)->ExpressionValue = true;
  b.Connect(0, 0, State::AnyID, t, a);
  Start(a);
  s.Feed(AIEvent::Trigger, false);
  s.Update();
  EXPECT_GE(always->evaluations, 2);
  EXPECT_LE(always->evaluations, State::kMaxPassesPerFrame);
}

TEST_F(Interpreter, FreezingLayersAbove) {
  b.AddLayer("Top");  // index 1, runs first
  b.Layers[1].IsFreezingLayersAbove = true;
  const int32_t low = Step(AIResultType::Nothing);
  auto topStep = std::make_shared<TestStep>();
  const int32_t high = b.AddAction(1, 0, topStep);
  b.GetNodeTrigger(b.Layers[1].Entry.Init)->Target = high;
  Start(low);
  for (int i = 0; i < 3; ++i) s.Update();
  EXPECT_EQ(steps[low]->steps, 0);
  EXPECT_EQ(topStep->steps, 3);
  s.Layers[1].HasFreezeValue = true;  // as UnfreezeAboveLayers leaves it
  s.Layers[1].IsFreezingAboveLayers = false;
  s.Update();
  EXPECT_EQ(steps[low]->steps, 1);
}

TEST_F(Interpreter, ResolutionOfReferences) {
  const int32_t var = b.AddVariable(ValueType::Float, "Speed", VariableClass::Listed);
  b.GetVariable(var)->Value = Value(2.5f);
  s.Setup(&b, nullptr);
  EXPECT_EQ(s.Dereference(Value::Variable(ValueType::Float, var)).Float(), 2.5f);
  EXPECT_EQ(s.GetValue(var).Type, ValueType::Unknown);
  // An expression answering a builtin reference resolves to the builtin's value.
  auto e = std::make_shared<TestConst>();
  e->Answer = Value::Builtin(BuiltinValue::ViewDistance);
  const int32_t ex = b.AddExpression(0, 0, e);
  s.ViewDistance = 33;
  EXPECT_EQ(s.Evaluate(ex).Float(), 33);
  // Expressions answering each other resolve to the empty value, not without end.
  auto loopA = std::make_shared<TestConst>(), loopB = std::make_shared<TestConst>();
  const int32_t la = b.AddExpression(0, 0, loopA), lb = b.AddExpression(0, 0, loopB);
  loopA->Answer = Value::Variable(ValueType::Float, lb);
  loopB->Answer = Value::Variable(ValueType::Float, la);
  EXPECT_EQ(s.Evaluate(la).Type, ValueType::Unknown);
  EXPECT_EQ(s.Evaluate(9999).Type, ValueType::Unknown);
  // Scratch arrays grow only when asked for more.
  auto a8 = s.GetArray(5, 8);
  EXPECT_EQ(s.GetArray(5, 8), a8);
  auto a12 = s.GetArray(5, 12);
  EXPECT_NE(a12, a8);
  EXPECT_EQ(a12->size(), 12u);
  EXPECT_EQ(s.GetArray(5, 8), a12);
  // Builtin kinds; numbers outside the table are empty.
  EXPECT_EQ(State::GetBuiltinValueType(16), ValueType::Weapon);
  EXPECT_EQ(State::GetBuiltinValueType(22), ValueType::Unknown);
  EXPECT_FALSE(s.GetBuiltin(19).Bool());  // IsAlive without actor
  EXPECT_EQ(s.GetBuiltin(0).Type, ValueType::Unknown);
}

TEST_F(Interpreter, DirectionsAndFacings) {
  s.Setup(&b, nullptr);
  const eng::Vec3 fl = s.GetDirection(Value(Direction::ForwardLeft));
  EXPECT_NEAR(fl.x, -1, 1e-5);
  EXPECT_NEAR(fl.z, 1, 1e-5);
  const eng::Vec3 fr = s.GetDirection(Value(Direction::ForwardRight));
  EXPECT_NEAR(fr.x, 0.7071, 1e-3);
  EXPECT_NEAR(fr.z, 0.7071, 1e-3);
  eng::Vec3 out;
  EXPECT_TRUE(s.GetFacing(Value(CharacterFacing::Left), {0, 0, 1}, out));
  EXPECT_EQ(out, eng::Vec3(1, 0, 0));
  EXPECT_FALSE(s.GetFacing(Value(CharacterFacing::None), {0, 0, 1}, out));
  EXPECT_EQ(out, eng::Vec3(0));
  EXPECT_FALSE(s.GetFacing(Value(eng::Vec3(1, 0, 0)), {0, 0, 1}, out));  // needs an actor
}

TEST_F(Interpreter, FeedWithoutBrainChangesNothing) {
  State empty;
  empty.Feed(AIEvent::Search, false);
  EXPECT_FALSE(empty.WasSearchTriggered);
  empty.Update();
  EXPECT_EQ(empty.TimeAlive(), 0);
}

}  // namespace
}  // namespace Ostrim::AI
