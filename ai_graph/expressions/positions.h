#pragma once
// Position, direction and distance expressions, relative to the acting character.
#include "ai_graph/behaviour.h"
#include "ai_graph/expressions/lists.h"

namespace Ostrim::AI {

// The object's position; the zero vector without an object (no fall-back to the character).
class GetPosition final : public ObjectExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};
// A registered actor's top (current height); else the object's position.
class GetTopPosition final : public ObjectExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};
// A registered actor's standing top; else the object's position.
class GetStandingTopPosition final : public ObjectExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};
// The nearest navigable point within 3 units, or the position unchanged.
class GroundPositionAt final : public BaseExpression {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

// Expressions over a list of objects, "Objects" (absent by default).
class ObjectsExpression : public BaseExpression {
 public:
  std::shared_ptr<ValueArray> Objects;
  std::vector<Field> Fields() override { return {{"Objects", &Objects}}; }
};
// The positions of the listed objects that exist, in the node's array storage.
class GetPositions final : public ObjectsExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Array; }
};
class AveragePosition final : public ObjectsExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

class TargetExpression : public BaseExpression {
 public:
  AI::Value Target{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Target", &Target}}; }
};
class DirectionTo final : public TargetExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};
class DirectionFrom final : public TargetExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};
// One of eight directions about where the character's body looks.
class RelativeDirection final : public BaseExpression {
 public:
  AI::Value Direction{Ostrim::Direction::Forward};
  std::vector<Field> Fields() override { return {{"Direction", &Direction}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};
// Between the vector payloads: objects count as the zero vector here.
class Distance final : public BaseExpression {
 public:
  AI::Value A{eng::Vec3(0.0f)};
  AI::Value B{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"A", &A}, {"B", &B}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
class DistanceTo final : public TargetExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
class IsWithinRange final : public BaseExpression {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value Min{0.0f};
  AI::Value Max{10.0f};
  std::vector<Field> Fields() override { return {{"Position", &Position}, {"Min", &Min}, {"Max", &Max}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
// The first static hit beyond MinDistance from Origin toward Target, or Target.
class Raycast final : public BaseExpression {
 public:
  AI::Value Origin{eng::Vec3(0.0f)};
  AI::Value Target{eng::Vec3(0.0f)};
  AI::Value MinDistance{0.5f};
  std::vector<Field> Fields() override { return {{"Origin", &Origin}, {"Target", &Target}, {"MinDistance", &MinDistance}}; }
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Vector3; }
};

}  // namespace Ostrim::AI
