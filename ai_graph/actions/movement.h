#pragma once
// Basic locomotion of a behaviour graph: steer along a direction or relative to a point,
// walk to a point, keep within a band of distances from a point, crouch. Parameters are
// read afresh every frame, so a moving target or a changing variable is followed.
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

// Shared by the four actions that steer along a direction for a distance: the direction is
// worked out per frame, progress is measured along it.
class SteeringAction : public BaseAction {
 public:
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;

 protected:
  // The direction to steer along this frame, from the actor's position at its start.
  virtual eng::Vec3 SteerDirection(State& state) = 0;
  // The distance to cover; none for an action that never ends by itself.
  virtual const Value* DistanceParameter() { return nullptr; }
  virtual const Value& SpeedParameter() const = 0;
  virtual const Value& FacingParameter() const = 0;
};

class Move final : public SteeringAction {
 public:
  Value Direction{Ostrim::Direction::Forward};
  Value Speed{CharacterSpeed::Walk};
  Value Distance{1.0f};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;

 protected:
  eng::Vec3 SteerDirection(State& state) override;
  const Value* DistanceParameter() override { return &Distance; }
  const Value& SpeedParameter() const override { return Speed; }
  const Value& FacingParameter() const override { return Facing; }
};

class MoveTowards final : public SteeringAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  Value Speed{CharacterSpeed::Walk};
  Value Distance{1.0f};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;

 protected:
  eng::Vec3 SteerDirection(State& state) override;
  const Value* DistanceParameter() override { return &Distance; }
  const Value& SpeedParameter() const override { return Speed; }
  const Value& FacingParameter() const override { return Facing; }
};

class MoveFrom final : public SteeringAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  Value Speed{CharacterSpeed::Walk};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;

 protected:
  eng::Vec3 SteerDirection(State& state) override;
  const Value& SpeedParameter() const override { return Speed; }
  const Value& FacingParameter() const override { return Facing; }
};

class MoveDistanceFrom final : public SteeringAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  Value Speed{CharacterSpeed::Walk};
  Value Distance{1.0f};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;

 protected:
  eng::Vec3 SteerDirection(State& state) override;
  const Value* DistanceParameter() override { return &Distance; }
  const Value& SpeedParameter() const override { return Speed; }
  const Value& FacingParameter() const override { return Facing; }
};

class MoveTo final : public BaseAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  Value Speed{CharacterSpeed::Walk};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class MaintainDistance final : public BaseAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  Value MinDistance{1.0f};
  Value MaxDistance{2.5f};
  Value ChargeDistance{6.0f};
  Value AvoidSpeed{CharacterSpeed::Walk};
  Value FollowSpeed{CharacterSpeed::Run};
  Value ChargeSpeed{CharacterSpeed::Sprint};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Crouch final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
