#pragma once
// Picking a cover and walking into it: three finders hand the best cover around the actor to
// the graph ("Object" and the standing "Position" at it), TakeCover walks the actor there
// and takes it, LeaveCover leaves it.
#include <array>
#include <memory>

#include "ai_graph/behaviour.h"
#include "engine/nav/nav_mesh.h"

namespace Ostrim::AI {

class FindClosestCover final : public BaseAction {
 public:
  Value MaxDistance{30.0f};
  Value TakenThreshold{2.0f};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// The best cover against (or from) a threat: the nearest that passes the distance bands,
// the protection test and, unless the actor stands close to the enemy already, a path that
// keeps clear of the enemy.
class CoverFinder : public BaseAction {
 public:
  static constexpr int kMaxCorners = 32;

  Value EnemyPosition;
  Value MinDistance{0.0f};
  Value MaxDistance{30.0f};
  Value MinEnemyDistance{5.0f};
  Value MaxEnemyDistance{30.0f};
  Value AvoidDistance{5.0f};
  Value TakenThreshold{2.0f};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;

 protected:
  virtual bool IsValid(const Cover* cover, const eng::Vec3& point, const eng::Vec3& enemy) const = 0;

 private:
  // Scratch, made on first use and refilled by every call (shared by every actor).
  std::unique_ptr<eng::NavMeshPath> _path;
  std::unique_ptr<std::array<eng::Vec3, kMaxCorners>> _corners;
};

class FindCoverAgainst final : public CoverFinder {
 protected:
  bool IsValid(const Cover* cover, const eng::Vec3& point, const eng::Vec3& enemy) const override;
};

class FindCoverFrom final : public CoverFinder {
 public:
  FindCoverFrom() { MaxEnemyDistance = Value(90.0f); }

 protected:
  bool IsValid(const Cover* cover, const eng::Vec3& point, const eng::Vec3& enemy) const override;
};

class TakeCover final : public BaseAction {
 public:
  Value Cover;
  Value Speed{CharacterSpeed::Walk};
  Value Facing{CharacterFacing::None};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class LeaveCover final : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
