#pragma once
// Chance, list, object, animator and stored-value expressions.
#include "ai_graph/behaviour.h"
#include "ai_graph/expressions/arithmetic.h"

namespace Ostrim::AI {

class Chance final : public BaseExpression {
 public:
  AI::Value Fraction{0.5f};
  std::vector<Field> Fields() override { return {{"Fraction", &Fraction}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
// Draws first, then resolves only the chosen branch.
class ChanceConditional final : public BaseExpression {
 public:
  AI::Value Chance{0.5f};
  AI::Value IfGreater;
  AI::Value IfLesser;
  std::vector<Field> Fields() override { return {{"Chance", &Chance}, {"IfGreater", &IfGreater}, {"IfLesser", &IfLesser}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};
class Random final : public BaseExpression {
 public:
  AI::Value Min{0.0f};
  AI::Value Max{1.0f};
  std::vector<Field> Fields() override { return {{"Min", &Min}, {"Max", &Max}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// The mean of the flattened entries; over nothing every component is 0 / 0.
class Average final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};
// The number of known values in the flattened entries (arrays walked whatever their kind).
class Count final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
class IsEmpty final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class IsNotEmpty final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// A value and an array; the array's whole storage is scanned, not just its count.
class ArrayExpression : public BaseExpression {
 public:
  AI::Value Value;
  AI::Value Array;
  std::vector<Field> Fields() override { return {{"Value", &Value}, {"Array", &Array}}; }
};
class Contains final : public ArrayExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class IndexOf final : public ArrayExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
// The element at Value; outside the storage, a zero value of the array's element kind.
class Index final : public ArrayExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Unknown; }
};

class ObjectExpression : public BaseExpression {
 public:
  AI::Value Object;
  std::vector<Field> Fields() override { return {{"Object", &Object}}; }
};
class IsNull final : public ObjectExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class IsNotNull final : public ObjectExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class IsActor final : public ObjectExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Parameters of the character's animation controller; the Float 0 without one.
class GetAnimatorBool final : public BaseExpression {
 public:
  AI::Value Name{""};
  std::vector<Field> Fields() override { return {{"Name", &Name}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};
class GetAnimatorFloat final : public BaseExpression {
 public:
  AI::Value Name{""};
  std::vector<Field> Fields() override { return {{"Name", &Name}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// Stores the resolved Value into the character's runtime variable; answers the value.
class SaveValue final : public BaseExpression {
 public:
  VariableReference Variable;
  AI::Value Value;
  SaveValue() = default;
  // Starts from a copy of the variable's default value, when the brain has the variable.
  SaveValue(const Brain& brain, int32_t variable);
  std::vector<Field> Fields() override { return {{"Variable", &Variable}, {"Value", &Value}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
  bool IsSave() const override { return true; }
};

}  // namespace Ostrim::AI
