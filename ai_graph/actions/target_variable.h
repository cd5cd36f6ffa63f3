#pragma once
// Actions that change the character's own interpreter state: its target, its sight settings
// for the rest of the frame, and graph variables (including appending to and removing from
// array variables). Each works in the update that starts it and finishes.
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

class SetTarget final : public BaseAction {
 public:
  Value Object;
  std::vector<Field> Fields() override { return {{"Object", &Object}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetTargetAt final : public BaseAction {
 public:
  Value Object;
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Object", &Object}, {"Position", &Position}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Writes the last known position directly: no event, no visibility test.
class SetTargetPosition final : public BaseAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class UnsetTarget final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetFieldOfView final : public BaseAction {
 public:
  AI::Value Value{90.0f};
  std::vector<Field> Fields() override { return {{"Value", &Value}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetViewDistance final : public BaseAction {
 public:
  AI::Value Value{90.0f};
  std::vector<Field> Fields() override { return {{"Value", &Value}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class VariableAction : public BaseAction {
 public:
  VariableAction() = default;
  explicit VariableAction(int32_t variable) { Variable.ID = variable; }
  VariableReference Variable;
  AI::Value Value;
  std::vector<Field> Fields() override { return {{"Variable", &Variable}, {"Value", &Value}}; }
};

class SetValue final : public VariableAction {
 public:
  using VariableAction::VariableAction;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Appends one element, growing the storage by one slot when it is full.
class AddTo final : public VariableAction {
 public:
  using VariableAction::VariableAction;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Removes every element equal (within 0.001) to the value, in place.
class RemoveFrom final : public VariableAction {
 public:
  using VariableAction::VariableAction;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
