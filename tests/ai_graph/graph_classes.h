#pragma once
// Behaviour classes for graph tests, registered under test names in the class registry.
#include "ai_graph/behaviour.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"

namespace Ostrim::AI::test {

// Reports three values on success, like a detector: "All", "Closest", "Average Position".
struct TestDetect : BaseAction {
  Value Range{10.0f};
  std::vector<Field> Fields() override { return {{"Range", &Range}}; }
  AIResult Update(State&, int, ActionState&) override { return {AIResultType::Success}; }
};
// Declares no result triggers.
struct TestAim : BaseAction {
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State&, int, ActionState&) override { return {}; }
};
// One field of every stored kind, plus one that is not stored.
struct TestParams : BaseAction {
  Value Speed{1.0f};
  Value Where{eng::Vec3(1, 2, 3)};
  std::shared_ptr<ValueArray> List;
  std::shared_ptr<ValueArray> Other;
  VariableReference Var;
  TriggerReference Trig;
  AIEvent Event = AIEvent::Trigger;
  float NotStored = 7;
  std::vector<Field> Fields() override {
    return {{"Speed", &Speed}, {"Where", &Where},  {"List", &List},   {"Other", &Other},
            {"Var", &Var},     {"Trig", &Trig},    {"Event", &Event}, {"NotStored", {}}};
  }
  AIResult Update(State&, int, ActionState&) override { return {AIResultType::Success}; }
};
// Finishes at once with an event of its own layer, for ordering tests.
struct TestSetOff : BaseAction {
  Value Event{static_cast<float>(AIEvent::Search)};
  std::vector<Field> Fields() override { return {{"Event", &Event}}; }
  AIResult Update(State& state, int, ActionState&) override {
    state.Feed(static_cast<AIEvent>(Event.Int()), false);
    return {AIResultType::Success};
  }
};
// Counts steps; answers what `answer` says.
struct TestStep : BaseAction {
  AIResult answer;
  int steps = 0, enters = 0, exits = 0;
  std::vector<Field> Fields() override { return {}; }
  void Enter(State&, int, ActionState&) override { ++enters; }
  void Exit(State&, int, ActionState&) override { ++exits; }
  AIResult Update(State&, int, ActionState&) override {
    ++steps;
    return answer;
  }
};
// An expression answering a fixed value (or a reference).
struct TestConst : BaseExpression {
  Value Answer;
  int evaluations = 0;
  std::vector<Field> Fields() override { return {{"Answer", &Answer}}; }
  Value Evaluate(int, State& state) override {
    ++evaluations;
    return Answer.ID > 0 ? state.Dereference(Answer) : Answer;
  }
  ValueType GetReturnType(const Brain&) const override { return Answer.Type; }
};

inline void RegisterTestClasses() {
  ClassRegistry::Register<TestDetect>(
      "TestDetect", BehaviourKind::Action,
      Marks()
          .Success("Found", {{"All", ValueType::SceneObject, true},
                             {"Closest", ValueType::SceneObject},
                             {"Average Position", ValueType::Vector3}})
          .Failure("None")
          .Folder("Detect"));
  ClassRegistry::Register<TestAim>("TestAim", BehaviourKind::Action, Marks().Folder("Aim"));
  ClassRegistry::Register<TestParams>("TestParams", BehaviourKind::Action, Marks().Success("Done").Immediate());
  ClassRegistry::Register<TestSetOff>("TestSetOff", BehaviourKind::Action, Marks().Success("Done").Immediate());
  ClassRegistry::Register<TestStep>("TestStep", BehaviourKind::Action, Marks().Success("Done").Failure("Failed"));
  ClassRegistry::Register<TestConst>("TestConst", BehaviourKind::Expression, Marks());
}

}  // namespace Ostrim::AI::test
