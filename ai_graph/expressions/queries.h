/*
 * Declares expression nodes that answer through Evaluate(id, state), keeping their inputs as
 * AI::Value operands. Each class lists its operands in Fields() as name and address pairs. A
 * LayerNode caches that list when the expression is attached and numbers the operands by their
 * place in it, so the order is part of the interface and the addresses must stay valid while the
 * expression is attached. The Find expressions return an array and the others a boolean. Small
 * base classes share operands between questions that take the same input, leaving Evaluate and
 * GetText to the final classes.
 */
#pragma once
// Questions about the world around the acting character: actors, covers and live grenades
// near a point, equipping, grenade throws, sight and obstructed lines.
#include "ai_graph/behaviour.h"
#include "ai_graph/expressions/positions.h"

namespace Ostrim::AI {

// The point starts at the world origin, so a node left at its defaults asks about a radius of 2
// there and not around the character. FindActors starts from the character instead.
class AnyActorsAt final : public BaseExpression {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value Radius{2.0f};
  AI::Value Team{ActorTeam::All};
  AI::Value IncludeSelf{false};
  std::vector<Field> Fields() override {
    // LayerNode::Slot counts along this list: index 0 is Position, 1 is Radius, 2 is Team and 3 is
    // IncludeSelf. An operand inserted in the middle shifts the index of those after it.
    return {{"Position", &Position}, {"Radius", &Radius}, {"Team", &Team}, {"IncludeSelf", &IncludeSelf}};
  }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
// The matching actors' objects, in the node's array storage.
class FindActors final : public BaseExpression {
 public:
  // No State exists when the node is built, so this is a marker for the character's position and
  // not coordinates. The actual point has to be found when the node is evaluated.
  AI::Value Position = AI::Value::Builtin(BuiltinValue::SelfPosition);
  AI::Value Radius{30.0f};
  AI::Value Team{ActorTeam::All};
  AI::Value IncludeDead{false};
  AI::Value IncludeSelf{false};
  std::vector<Field> Fields() override {
    return {{"Position", &Position},
            {"Radius", &Radius},
            {"Team", &Team},
            {"IncludeDead", &IncludeDead},
            {"IncludeSelf", &IncludeSelf}};
  }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  // The type is fixed: it depends on neither the operands nor the Brain, which is why the
  // parameter has no name.
  ValueType GetReturnType(const Brain&) const override { return ValueType::Array; }
};

// Holds the point and radius for both cover questions. The derived classes add no operands, so
// index 0 is Position and 1 is Radius in either.
class CoverAtExpression : public BaseExpression {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  AI::Value Radius{2.0f};
  std::vector<Field> Fields() override { return {{"Position", &Position}, {"Radius", &Radius}}; }
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class AnyCoverAt final : public CoverAtExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
// A cover near the point that the character does not stand in front of.
class AnyInvisibleCoverAt final : public CoverAtExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};

// A live grenade closer to the point than its own explosion radius.
class AnyGrenadesAt final : public BaseExpression {
 public:
  AI::Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
// The reach is an operand here, while AnyGrenadesAt offers none. It starts at the character's
// position, so the defaults look for grenades within 3 units of the character.
class FindGrenades final : public BaseExpression {
 public:
  AI::Value Position = AI::Value::Builtin(BuiltinValue::SelfPosition);
  AI::Value Radius{3.0f};
  std::vector<Field> Fields() override { return {{"Position", &Position}, {"Radius", &Radius}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Array; }
};

class IsCoverFree final : public BaseExpression {
 public:
  // Has no starting constant: it holds a default-constructed Value until a cover is assigned, and
  // still takes index 0 in the field list.
  AI::Value Cover;
  AI::Value PositionInCover{eng::Vec3(0.0f)};
  AI::Value Threshold{2.0f};
  std::vector<Field> Fields() override {
    return {{"Cover", &Cover}, {"PositionInCover", &PositionInCover}, {"Threshold", &Threshold}};
  }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
// Enemy counts by its vector payload: an object operand stands for the origin.
class IsCoverValidAgainst final : public BaseExpression {
 public:
  AI::Value Cover;
  AI::Value PositionInCover{eng::Vec3(0.0f)};
  AI::Value Enemy{eng::Vec3(0.0f)};
  // MinDistance and MaxDistance are separate operands and nothing in this class orders them, so
  // whoever sets them keeps the minimum at or below the maximum.
  AI::Value MinDistance{4.0f};
  AI::Value MaxDistance{30.0f};
  std::vector<Field> Fields() override {
    return {{"Cover", &Cover},
            {"PositionInCover", &PositionInCover},
            {"Enemy", &Enemy},
            {"MinDistance", &MinDistance},
            {"MaxDistance", &MaxDistance}};
  }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// The weapon in hand, or one in the inventory, has a gun of that kind.
class CanEquip final : public BaseExpression {
 public:
  AI::Value Weapon{WeaponType::Rifle};
  std::vector<Field> Fields() override { return {{"Weapon", &Weapon}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
// A predicted throw ends within ExplosionRadius of Target; false without a grenade to throw.
class CanThrowAt final : public BaseExpression {
 public:
  AI::Value Target{eng::Vec3(0.0f)};
  // Set on the node and not read from a grenade, so it acts as the accepted miss distance: a
  // smaller value asks for a more accurate throw.
  AI::Value ExplosionRadius{2.0f};
  std::vector<Field> Fields() override { return {{"Target", &Target}, {"ExplosionRadius", &ExplosionRadius}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Sight tests with the state's view distance (+ 0.5) and field of view.
class SightExpression : public BaseExpression {
 public:
  // Starts as a default Value, which suits the object questions. The position questions replace it
  // in their constructors.
  AI::Value Target;
  std::vector<Field> Fields() override { return {{"Target", &Target}}; }
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class IsObjectVisible final : public SightExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class IsObjectObstructed final : public SightExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class IsPositionVisible final : public SightExpression {
 public:
  // Target belongs to the base class, so it cannot go in this constructor's initializer list and
  // is assigned in the body. The assignment changes the value but not its address, so Fields() is
  // unaffected.
  IsPositionVisible() { Target = AI::Value(eng::Vec3(0.0f)); }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class IsPositionObstructed final : public SightExpression {
 public:
  IsPositionObstructed() { Target = AI::Value(eng::Vec3(0.0f)); }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};

// Both ends of the line are operands, so the question need not involve the character's position,
// unlike SightExpression, which has only a Target.
class RaycastExpression : public BaseExpression {
 public:
  AI::Value Origin{eng::Vec3(0.0f)};
  AI::Value Target{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Origin", &Origin}, {"Target", &Target}}; }
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class IsRaycastObstructed final : public RaycastExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class IsRaycastNotObstructed final : public RaycastExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};

}  // namespace Ostrim::AI
