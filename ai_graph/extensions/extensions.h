#pragma once
// Extensions attached to action nodes: each frame the node is current, one more input to the
// actor beside the action's own (aim, fire, bursts, block, melee, crouch, moves, turns).
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

class AimExtension final : public BaseExtension {
 public:
  AI::Value Target{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Target", &Target}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
// Looks 100 units along a direction (a vector, or relative to the character).
class TurnExtension final : public BaseExtension {
 public:
  AI::Value Direction{Ostrim::Direction::Forward};
  std::vector<Field> Fields() override { return {{"Direction", &Direction}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class TurnFromExtension final : public BaseExtension {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class TurnTowardsExtension final : public BaseExtension {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
// With a melee weapon: block when it is in hand, else take it in hand.
class BlockExtension final : public BaseExtension {
 public:
  std::vector<Field> Fields() override { return {}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class HitExtension final : public BaseExtension {
 public:
  std::vector<Field> Fields() override { return {}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
// With a gun: fire at Target, sparing friends, when it is in hand, else take it in hand.
class FireExtension final : public BaseExtension {
 public:
  AI::Value Target{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Target", &Target}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
// Aims always; fires bursts of Duration seconds with pauses of Wait seconds between them,
// reloading an emptied magazine in the pause. Count odd is a burst, even a pause.
class BurstFireExtension final : public BaseExtension {
 public:
  AI::Value Target{eng::Vec3(0.0f)};
  AI::Value Wait{0.25f};
  AI::Value Duration{1.0f};
  std::vector<Field> Fields() override { return {{"Target", &Target}, {"Wait", &Wait}, {"Duration", &Duration}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class CrouchExtension final : public BaseExtension {
 public:
  std::vector<Field> Fields() override { return {}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class MoveExtension final : public BaseExtension {
 public:
  AI::Value Direction{Ostrim::Direction::Forward};
  AI::Value Speed{CharacterSpeed::Walk};
  std::vector<Field> Fields() override { return {{"Direction", &Direction}, {"Speed", &Speed}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class MoveToExtension final : public BaseExtension {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value Speed{CharacterSpeed::Walk};
  std::vector<Field> Fields() override { return {{"Position", &Position}, {"Speed", &Speed}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
class MoveFromExtension final : public BaseExtension {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value Speed{CharacterSpeed::Walk};
  std::vector<Field> Fields() override { return {{"Position", &Position}, {"Speed", &Speed}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
// Toward the vector payload of Position: an object operand counts as the world origin.
class MoveTowardsExtension final : public BaseExtension {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value Speed{CharacterSpeed::Walk};
  std::vector<Field> Fields() override { return {{"Position", &Position}, {"Speed", &Speed}}; }
  void Update(State& state, int layer, ExtensionState& values) override;
};
// Charges beyond ChargeDistance, follows beyond MaxDistance, backs away inside MinDistance,
// and leaves the actor to its other inputs in between.
class MaintainDistanceExtension final : public BaseExtension {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value MinDistance{1.0f};
  AI::Value MaxDistance{2.5f};
  AI::Value ChargeDistance{6.0f};
  AI::Value AvoidSpeed{CharacterSpeed::Walk};
  AI::Value FollowSpeed{CharacterSpeed::Run};
  AI::Value ChargeSpeed{CharacterSpeed::Sprint};
  std::vector<Field> Fields() override {
    return {{"Position", &Position},       {"MinDistance", &MinDistance}, {"MaxDistance", &MaxDistance},
            {"ChargeDistance", &ChargeDistance}, {"AvoidSpeed", &AvoidSpeed}, {"FollowSpeed", &FollowSpeed},
            {"ChargeSpeed", &ChargeSpeed}};
  }
  void Update(State& state, int layer, ExtensionState& values) override;
};

}  // namespace Ostrim::AI
