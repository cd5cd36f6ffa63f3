#pragma once
// Turning the body to face a direction, a point or away from a point, and rolling once along
// the ground the same ways (away from a point with detours when the straight way is blocked).
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

class TurnAction : public BaseAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;

 protected:
  virtual eng::Vec3 FaceDirection(State& state) = 0;
};

class Turn final : public TurnAction {
 public:
  Value Direction{Ostrim::Direction::Forward};
  std::vector<Field> Fields() override { return {{"Direction", &Direction}}; }

 protected:
  eng::Vec3 FaceDirection(State& state) override;
};

class TurnTowards final : public TurnAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }

 protected:
  eng::Vec3 FaceDirection(State& state) override;
};

class TurnFrom final : public TurnAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }

 protected:
  eng::Vec3 FaceDirection(State& state) override;
};

// Asks for the roll until the actor rolls, then waits for the roll to end.
class RollAction : public BaseAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Roll final : public RollAction {
 public:
  Value Direction{Ostrim::Direction::Forward};
  std::vector<Field> Fields() override { return {{"Direction", &Direction}}; }
  void Enter(State& state, int layer, ActionState& values) override;
};

class RollTowards final : public RollAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  void Enter(State& state, int layer, ActionState& values) override;
};

class RollFrom final : public RollAction {
 public:
  static constexpr float kDetourStep = 30;
  static constexpr int kDetours = 5;

  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
