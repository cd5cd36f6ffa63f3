#pragma once
// Movement actions that choose where to go before going: close in on a target by a flank of
// its cover, walk to a random point clear of a threat or in sight of a point, and patrol the
// actor's waypoint list.
#include "ai_graph/behaviour.h"

namespace Ostrim {
class Actor;
}

namespace Ostrim::AI {

class Approach final : public BaseAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  Value StopDistance{0.0f};
  Value WalkDistance{6.0f};
  Value CoverSideDistance{3.0f};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
  // Sends the actor at the target, or at a flank point beside the cover the target uses.
  void UpdateApproachPosition(State& state, ActionState& values, const eng::Vec3& target);
};

// Shared by the random finders: candidates drawn around the actor, at most this many a try.
class RandomDestination : public BaseAction {
 public:
  static constexpr int kMaxTries = 32;
  // Another living actor stands within avoidRange of the position.
  static bool IsBusy(const Actor& actor, const eng::Vec3& position, float avoidRange);

 protected:
  // A candidate at a random angle and a random range within [min, max] of `origin`.
  static eng::Vec3 Draw(const eng::Vec3& origin, float minDistance, float maxDistance);
  AIResult Walk(State& state, ActionState& values, const Value& speed, const Value& facing);
};

class MoveToRandomFrom final : public RandomDestination {
 public:
  Value Target{eng::Vec3(0.0f)};
  Value MinDistance{2.0f};
  Value MaxDistance{10.0f};
  Value Speed{CharacterSpeed::Run};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
  bool FindNew(State& state, ActionState& values);
};

class MoveToRandomAgainst final : public RandomDestination {
 public:
  Value SightGround;
  Value MaintainSight{true};
  Value SightDistance = Value::Builtin(BuiltinValue::ViewDistance);
  Value MinDistance{2.0f};
  Value MaxDistance{10.0f};
  Value AvoidRange{2.0f};
  Value Speed{CharacterSpeed::Walk};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
  bool FindNew(State& state, ActionState& values);
};

class FollowWaypoints final : public BaseAction {
 public:
  // Closer than this (3D) a waypoint counts as reached.
  static constexpr float kReachDistance = 0.65f;

  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override { return {{"Facing", &Facing}}; }
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
