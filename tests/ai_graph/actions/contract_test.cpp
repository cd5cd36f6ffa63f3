// How the interpreter runs an action's results, and the registered row of every action class.
#include <gtest/gtest.h>

#include <functional>

#include "ai_graph/brain.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/waypoints.h"
#include "characters/cover/cover.h"
#include "characters/search/ai_search_state.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

// Answers what its script says and notes every call and the record it was given.
struct Scripted : BaseAction {
  // Must be set before the first Update, because calling an empty std::function throws.
  std::function<AIResult(ActionState&)> script;
  int calls = 0, enters = 0;
  ActionState entered;
  std::vector<Field> Fields() override { return {}; }
  void Enter(State&, int, ActionState& v) override {
    ++enters;
    // Copied on entry, before the script can write to the record, so it shows what the interpreter
    // handed over.
    entered = v;
  }
  AIResult Update(State&, int, ActionState& v) override {
    ++calls;
    return script(v);
  }
};

// An extension that only counts its steps, to tell them apart from the calls of the action it
// hangs on.
struct Counting : BaseExtension {
  int updates = 0;
  std::vector<Field> Fields() override { return {}; }
  void Update(State&, int, ExtensionState&) override { ++updates; }
};

class Contract : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The marks name both a success and a failure, so tests can use either result and connect its
    // trigger.
    ClassRegistry::Register<Scripted>("Scripted", BehaviourKind::Action, Marks().Success("Done").Failure("Failed"));
    ClassRegistry::Register<Counting>("Counting", BehaviourKind::Extension, Marks());
    b.AddLayer("Main");
  }
  void TearDown() override {
    // The registry outlives a single test, so both classes are taken out again, under the prefixed
    // names they are stored by.
    ClassRegistry::Unregister("Ostrim.AI.Scripted");
    ClassRegistry::Unregister("Ostrim.AI.Counting");
    EngineTest::TearDown();
  }
  // Returns a reference for reading the counters and gives the node's id through the second
  // parameter. The copy kept in held makes sure the reference stays valid for the whole test.
  Scripted& Add(std::function<AIResult(ActionState&)> script, int32_t& id) {
    auto a = std::make_shared<Scripted>();
    a->script = std::move(script);
    id = b.AddAction(0, 0, a);
    held.push_back(a);
    return *a;
  }
  void Start(int32_t first) {
    // The entry trigger is pointed at the first node before Setup. The state gets no actor, so
    // scripts must not rely on one.
    b.GetNodeTrigger(b.Layers[0].Entry.Init)->Target = first;
    s.Setup(&b, nullptr);
  }
  // One step is one engine frame followed by one interpreter update, so counts of calls and of
  // frames can be compared directly.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      s.Update();
    }
  }
  void Connect(int32_t trigger, int32_t to) { b.GetNodeTrigger(trigger)->Target = to; }

  Brain b;
  State s;
  std::vector<std::shared_ptr<Scripted>> held;
};

// Each row runs a single node with no outgoing connection for ten frames. Finish stops the calls
// after the first one; the other results lead to ten calls. In every row the node stays current,
// because there is nowhere to go.
TEST_F(Contract, ResultsAsTheInterpreterReadsThem) {
  struct Row {
    const char* name;
    std::function<AIResult()> result;
    int frames;
    int calls;
  };
  const std::vector<Row> rows = {
      {"Hold(0) is called every frame", [] { return AIResult::Hold(0); }, 10, 10},
      {"Nothing is called every frame", [] { return AIResult(AIResultType::Nothing); }, 10, 10},
      {"Finish leading nowhere is never called again", [] { return AIResult::Finish(); }, 10, 1},
      {"SuccessOrHold leading nowhere is called next frame", [] { return AIResult::SuccessOrHold(); }, 10, 10},
      {"Success leading nowhere is called next frame", [] { return AIResult::Success(); }, 10, 10},
      {"Failure without a connection is called next frame", [] { return AIResult::Failure(); }, 10, 10},
      {"FailureOrHold ignores its hold", [] { return AIResult::FailureOrHold(); }, 10, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A brain and state of its own for each row, so no record or call count carries over.
    Brain brain;
    brain.AddLayer("Main");
    auto a = std::make_shared<Scripted>();
    auto result = r.result;
    a->script = [result](ActionState&) { return result(); };
    const int32_t id = brain.AddAction(0, 0, a);
    brain.GetNodeTrigger(brain.Layers[0].Entry.Init)->Target = id;
    State state;
    state.Setup(&brain, nullptr);
    for (int i = 0; i < r.frames; ++i) {
      Frame();
      state.Update();
    }
    EXPECT_EQ(a->calls, r.calls);
    EXPECT_EQ(state.GetCurrentNode(0), id);
  }
}

// SuccessOrHold and FailureOrHold keep the plain Success and Failure types and are told apart by
// CanHold alone. Values must stay null and Time zero where the factory was not given them.
TEST_F(Contract, FactoriesFillOnlyWhatTheyName) {
  auto v = std::make_shared<ValueArray>(1);
  struct Row {
    AIResult r;
    AIResultType type;
    float time;
    bool values;
    bool canHold;
  };
  const std::vector<Row> rows = {
      {AIResult::Hold(2.5f), AIResultType::Hold, 2.5f, false, true},
      {AIResult::Success(v), AIResultType::Success, 0, true, false},
      {AIResult::Failure(v), AIResultType::Failure, 0, true, false},
      {AIResult::Finish(v), AIResultType::Finish, 0, true, false},
      {AIResult::SuccessOrHold(v), AIResultType::Success, 0, true, true},
      {AIResult::FailureOrHold(v), AIResultType::Failure, 0, true, true},
      {AIResult(AIResultType::TimeOut), AIResultType::TimeOut, 0, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.r.Type, r.type);
    EXPECT_FLOAT_EQ(r.r.Time, r.time);
    EXPECT_EQ(r.r.Values != nullptr, r.values);
    EXPECT_EQ(r.r.CanHold, r.canHold);
  }
}

TEST_F(Contract, AHoldSkipsUpdatesWhileExtensionsKeepStepping) {
  int32_t id = 0;
  Scripted& a = Add([](ActionState&) { return AIResult::Hold(2); }, id);
  auto ext = std::make_shared<Counting>();
  b.GetAction(id)->AddExtension(b.AddExtension(0, id, ext));
  Start(id);
  // At 60 frames a second this is half of the two-second hold, so only the first call has
  // happened.
  Step(60);  // one second
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(ext->updates, 60);
  // 126 frames are 2.1 seconds, which is past the first hold but well short of a second one. The
  // six extra frames keep rounding of the frame times from deciding the result.
  Step(66);  // past two seconds: called once more
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(ext->updates, 126);
}

TEST_F(Contract, AFinishedNodeTriesItsSuccessAgainEveryFrameWithoutBeingCalled) {
  int32_t id = 0, next = 0;
  Scripted& a = Add([](ActionState&) { return AIResult::Finish(); }, id);
  Scripted& n = Add([](ActionState&) { return AIResult::Hold(0); }, next);
  Start(id);
  // The first of these frames gets the Finish; the other four find no connection and do not call
  // the action.
  Step(5);
  EXPECT_EQ(a.calls, 1);
  Connect(b.GetAction(id)->SuccessTrigger, next);  // a connection made later is taken
  Step();
  EXPECT_EQ(s.GetCurrentNode(0), next);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(n.enters, 1);
}

// The action dirties its record and succeeds into the other node, which holds once and then
// succeeds back. Three steps are enough for the second entry, and the record seen there must show
// zeros instead of the 7, (1, 2, 3) and 4 written before.
TEST_F(Contract, ReEnteringANodeStartsFromAZeroedRecord) {
  int32_t id = 0, other = 0;
  int round = 0;
  Scripted& a = Add(
      [&](ActionState& v) {
        v.Index = 7;
        v.HasStarted = true;
        v.Position = {1, 2, 3};
        v.Time = 4;
        return ++round == 1 ? AIResult::Success() : AIResult::Hold(0);
      },
      id);
  // The scripts capture round and passes by reference, so they may run only while this test body
  // does.
  int passes = 0;
  Add([&](ActionState&) { return ++passes == 1 ? AIResult::Hold(0) : AIResult::Success(); }, other);
  Connect(b.GetAction(id)->SuccessTrigger, other);
  Connect(b.GetAction(other)->SuccessTrigger, id);
  Start(id);
  Step(3);
  ASSERT_EQ(a.enters, 2);
  EXPECT_EQ(a.entered.Index, 0);
  EXPECT_FALSE(a.entered.HasStarted);
  EXPECT_EQ(a.entered.Position, eng::Vec3(0));
  EXPECT_FLOAT_EQ(a.entered.Time, 0);
  EXPECT_FALSE(a.entered.ApproachCover);
  EXPECT_FALSE(a.entered.SearchState);
  EXPECT_FALSE(a.entered.Waypoints);
}

// Does nothing of interest when updated; it exists to be registered with different marks.
struct Marked : BaseAction {
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State&, int, ActionState&) override { return AIResult::Hold(0); }
};

// For each flag the first mark that mentions it decides. With aim allowed first and then aim and
// fire forbidden, aim stays true and fire becomes false; with that pair forbidden first, a later
// permission to fire changes nothing.
TEST_F(Contract, AllowFlagsComeFromTheFirstMarkOfEachKind) {
  struct Row {
    const char* name;
    Marks marks;
    bool move, aim, fire, crouch;
  };
  const std::vector<Row> rows = {
      {"aim and fire alone", Marks().AllowAimAndFire(true), false, true, true, false},
      {"none", Marks(), false, false, false, false},
      {"aim first, then aim and fire off", Marks().AllowAim(true).AllowAimAndFire(false), false, true, false, false},
      {"aim and fire off first", Marks().AllowAimAndFire(false).AllowFire(true), false, false, false, false},
      {"move and crouch", Marks().AllowMove().AllowCrouch(), true, false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The same name is registered anew for each row, so the lookup below must find the latest
    // marks and not those of the row before.
    ClassRegistry::Register<Marked>("Marked", BehaviourKind::Action, r.marks);
    auto made = ClassRegistry::Find("Ostrim.AI.Marked")->Make();
    auto* a = dynamic_cast<BaseAction*>(made.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AllowMoveExtension(), r.move);
    EXPECT_EQ(a->AllowAimExtension(), r.aim);
    EXPECT_EQ(a->AllowFireExtension(), r.fire);
    EXPECT_EQ(a->AllowCrouchExtension(), r.crouch);
    // Telling in the four rows where move was false: a second reading that allows it must leave
    // the flag as it was.
    a->ReadAllowMarks({{AllowMark::Move, true}});
    EXPECT_EQ(a->AllowMoveExtension(), r.move) << "the flags never change after construction";
  }
  ClassRegistry::Unregister("Ostrim.AI.Marked");
}

}  // namespace
}  // namespace Ostrim::AI
