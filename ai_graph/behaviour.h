#pragma once
// The objects that graph nodes carry: actions, expressions and extensions. Each class lists
// its public parameters as fields, in declaration order, so that the graph can store, restore
// and re-point them without knowing the class. One object serves every character running
// the graph: per-character progress lives in the records the interpreter hands in.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ai_graph/ai_event.h"
#include "ai_graph/value.h"

namespace Ostrim {
class Cover;
class AISearchState;
class Waypoints;
}  // namespace Ostrim

namespace Ostrim::AI {

class State;
class Brain;
struct Trigger;

// Parameter fields that name a variable or a custom trigger by id; 0 means none.
struct VariableReference {
  int32_t ID = 0;
};
struct TriggerReference {
  int32_t ID = 0;
};

// One public field of a behaviour object, pointing into that object. A Value-array field is
// the shared element storage (none when absent). Fields of other types are listed as
// std::monostate: they are neither stored nor re-pointed.
struct Field {
  using Target = std::variant<std::monostate, Value*, std::shared_ptr<ValueArray>*, VariableReference*,
                              TriggerReference*, AIEvent*>;
  std::string Name;
  Target Ptr;

  Value* AsValue() const { return Get<Value*>(); }
  std::shared_ptr<ValueArray>* AsValueArray() const { return Get<std::shared_ptr<ValueArray>*>(); }
  VariableReference* AsVariableReference() const { return Get<VariableReference*>(); }
  TriggerReference* AsTriggerReference() const { return Get<TriggerReference*>(); }
  AIEvent* AsEvent() const { return Get<AIEvent*>(); }

 private:
  template <class T>
  T Get() const {
    const T* p = std::get_if<T>(&Ptr);
    return p ? *p : nullptr;
  }
};

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  // The public fields of this object in declaration order.
  virtual std::vector<Field> Fields() = 0;
};

// The scratch record of one running action node; zero at every entry.
struct ActionState {
  eng::Vec3 Position{0.0f};
  float Angle = 0;
  float Covered = 0;
  float Time = 0;
  int32_t Index = 0;
  int32_t Count = 0;
  int32_t Count2 = 0;
  bool HasStarted = false;
  bool IsRunning = false;
  bool IsSearching = false;
  bool IsThrowing = false;
  bool IsInvalid = false;
  bool IsWaiting = false;
  eng::Vec3 ApproachPosition{0.0f};
  eng::Ref<::Ostrim::Cover> ApproachCover;
  eng::Ref<::Ostrim::AISearchState> SearchState;
  eng::Ref<::Ostrim::Waypoints> Waypoints;
};

enum class AIResultType : int32_t { Nothing = 0, Hold = 1, Success = 2, Failure = 3, TimeOut = 4, Finish = 5, Triggered = 6 };

// What an action reports for one step. Results without values carry no array, so the
// common ones allocate nothing.
struct AIResult {
  AIResultType Type = AIResultType::Nothing;
  float Time = 0;
  std::shared_ptr<ValueArray> Values;
  bool CanHold = false;

  AIResult() = default;
  // That type, with no time, no values and no hold.
  AIResult(AIResultType type) : Type(type) {}  // NOLINT: a bare type reads as its result
  AIResult(AIResultType type, float time, std::shared_ptr<ValueArray> values, bool canHold)
      : Type(type), Time(time), Values(std::move(values)), CanHold(canHold) {}

  // Skip updates for `time` seconds (0: until the next frame).
  static AIResult Hold(float time) { return {AIResultType::Hold, time, nullptr, true}; }
  static AIResult Success(std::shared_ptr<ValueArray> values = nullptr) {
    return {AIResultType::Success, 0, std::move(values), false};
  }
  static AIResult Failure(std::shared_ptr<ValueArray> values = nullptr) {
    return {AIResultType::Failure, 0, std::move(values), false};
  }
  // Success, after which the node is not updated again while it stays current.
  static AIResult Finish(std::shared_ptr<ValueArray> values = nullptr) {
    return {AIResultType::Finish, 0, std::move(values), false};
  }
  // Success that holds until the next frame when it leads nowhere.
  static AIResult SuccessOrHold(std::shared_ptr<ValueArray> values = nullptr) {
    return {AIResultType::Success, 0, std::move(values), true};
  }
  static AIResult FailureOrHold(std::shared_ptr<ValueArray> values = nullptr) {
    return {AIResultType::Failure, 0, std::move(values), true};
  }
};

// The scratch record of one running extension node.
struct ExtensionState {
  float Time = 0;
  int32_t Count = 0;
};

// Which extension kinds a node of an action class admits, as its class marks them; the
// first mark of each kind counts (AimAndFire stands for both Aim and Fire).
enum class AllowMark { Move, Aim, Fire, AimAndFire, Crouch };
struct AllowEntry {
  AllowMark Mark = AllowMark::Move;
  bool Allow = false;
};

class BaseAction : public Behaviour {
 public:
  virtual void Enter(State& /*state*/, int /*layer*/, ActionState& /*values*/) {}
  virtual void Exit(State& /*state*/, int /*layer*/, ActionState& /*values*/) {}
  virtual AIResult Update(State& state, int layer, ActionState& values) = 0;
  // The custom trigger the action sets off, for the graph's tools; none by default.
  virtual const Ostrim::AI::Trigger* GetTrigger(const Brain& /*brain*/) const { return nullptr; }
  // The event the action sends, for the graph's tools.
  virtual AIEvent GetEvent(const Brain& /*brain*/) const { return AIEvent::Trigger; }
  // Whether the class completes within one step (an authoring hint): its class mark.
  virtual bool IsImmediate() const;

  bool AllowMoveExtension() const { return _allowMoveExtension; }
  bool AllowAimExtension() const { return _allowAimExtension; }
  bool AllowFireExtension() const { return _allowFireExtension; }
  bool AllowCrouchExtension() const { return _allowCrouchExtension; }

  // Fills the four flags from the class's marks, in the order they are listed. The class
  // registry calls it as it makes the object; the flags do not change afterwards.
  void ReadAllowMarks(const std::vector<AllowEntry>& marks);

 private:
  bool _allowMoveExtension = false;
  bool _allowAimExtension = false;
  bool _allowFireExtension = false;
  bool _allowCrouchExtension = false;
  bool _marksRead = false;
};

class Brain;

class BaseExpression : public Behaviour {
 public:
  virtual Value Evaluate(int id, State& state) = 0;
  // Display text of the expression for the graph's texts and logs.
  virtual std::string GetText(const Brain& /*brain*/) const { return "Expression"; }
  // The kind the expression produces.
  virtual ValueType GetReturnType(const Brain& /*brain*/) const { return ValueType::Unknown; }
  // True only for the expression that stores a value into a variable as its effect.
  virtual bool IsSave() const { return false; }
};

class BaseExtension : public Behaviour {
 public:
  virtual void Begin(State& /*state*/, int /*layer*/, ExtensionState& /*values*/) {}
  virtual void Update(State& /*state*/, int /*layer*/, ExtensionState& /*values*/) {}
  virtual void End(State& /*state*/, int /*layer*/, ExtensionState& /*values*/) {}
};

}  // namespace Ostrim::AI
