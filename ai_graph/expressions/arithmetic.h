/*
 * Gives each operator its operands as named members, with shared bases for those that take one
 * list or one value. Fields pairs the operand names with the members' addresses, GetText and
 * GetReturnType describe the node for a given brain, and Evaluate computes its value. Operands are
 * the only data declared here, so these classes keep no result from one evaluation to the next.
 * None of them uses the id passed to Evaluate.
 */
#pragma once
// Arithmetic, clamping, comparison and boolean expressions: plain computations over their
// operands, each resolved afresh at every evaluation.
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

// Expressions over one list operand, "Values" (absent by default).
class ListExpression : public BaseExpression {
 public:
  // Null and empty are read alike, as a size of 0.
  std::shared_ptr<ValueArray> Values;
  // Hands out the address of the member itself, so the pointer lasts no longer than this object.
  std::vector<Field> Fields() override { return {{"Values", &Values}}; }
};

// Sums the entries, reading a Float as the same number on every component; kinds that are not
// arithmetic are skipped.
class Add final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};
// Takes the later entries away from the first, so 10, 3, 2 gives 5.
class Subtract final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};
// Multiplies component by component, so Vector2 entries (2, 3) and (4, 5) give (8, 15); no entries
// give 0.
class Multiply final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};
// Keeps the first entry's kind, though GetReturnType reports the promotion over all entries.
class Divide final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain& brain) const override;
};

// One operand, "Value".
class UnaryExpression : public BaseExpression {
 public:
  // The member takes the type's name within the class, so the type must be written AI::Value here
  // and in the methods of derived classes.
  AI::Value Value;
  std::vector<Field> Fields() override { return {{"Value", &Value}}; }
};

class Inc final : public UnaryExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  // Holds for any operand, as Evaluate adds 1 to its Float reading.
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
class Dec final : public UnaryExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// Bounds a Float reading to Min and Max, 0 and 1 unless set: 1.5 gives 1 and -0.2 gives 0.
class Clamp final : public BaseExpression {
 public:
  AI::Value Value;
  AI::Value Min{0.0f};
  AI::Value Max{1.0f};
  std::vector<Field> Fields() override { return {{"Value", &Value}, {"Min", &Min}, {"Max", &Max}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
// Largest Float reading among the entries, or 0 when there are none.
class Max final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
class Min final : public ListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};
// Value when below Count (a number, or an array's storage length), else 0.
class WrapOver final : public BaseExpression {
 public:
  AI::Value Value;
  AI::Value Count;
  std::vector<Field> Fields() override { return {{"Value", &Value}, {"Count", &Count}}; }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Float; }
};

// Comparisons and connectives answer Boolean and show the infix form.
class BooleanListExpression : public ListExpression {
 public:
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Every entry must equal the first: false for no entries, true for one.
class Equal final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
// True unless a later entry equals the first, so an empty list is true.
class NotEqual final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
// Chained: each entry stands in the relation to the one before; the scan stops at a failure.
class Greater final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
// Has no GetText of its own, so the form from BaseExpression shows, GreaterEqual(), whatever the
// entries.
class GreaterEqual final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
};
// An entry that is not a Float makes the answer false, as in the other ordered comparisons.
class Less final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class LessEqual final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
// True when there is at least one entry and all of them read true.
class And final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class Or final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
// True when exactly one entry reads true, not whenever an odd number does.
class Xor final : public BooleanListExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
};
class Not final : public UnaryExpression {
 public:
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  ValueType GetReturnType(const Brain&) const override { return ValueType::Boolean; }
};

// Only the chosen branch is resolved.
class Conditional final : public BaseExpression {
 public:
  AI::Value Condition;
  AI::Value IfTrue;
  AI::Value IfFalse;
  std::vector<Field> Fields() override {
    return {{"Condition", &Condition}, {"IfTrue", &IfTrue}, {"IfFalse", &IfFalse}};
  }
  AI::Value Evaluate(int id, State& state) override;
  std::string GetText(const Brain& brain) const override;
  // Needs the brain, since the type is looked up from the IfTrue operand.
  ValueType GetReturnType(const Brain& brain) const override;
};

}  // namespace Ostrim::AI
