/*
 * The classes hold parameters only: Fields publishes each one under a name as a pointer into the
 * action, and Update reads it through the state. Progress that must last between updates belongs
 * in the ActionState argument, not in a member. ActivateAction and NoParameterAction carry the
 * code their subclasses share. Since Fields hands out member addresses, its result is usable only
 * while the action exists.
 */
#pragma once
// Actions that reach into the scene (switching objects, copying templates, a sound at a
// point, the animation controller, the debug log, a character's custom action) and those
// that shape the graph's own run (branches, waits, holds, restarts and layer freezing).
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

// Sets the object, or each object of the first Count elements of an array, active or not.
class ActivateAction : public BaseAction {
 public:
  Value Object;
  std::vector<Field> Fields() override { return {{"Object", &Object}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;

 protected:
  // The only point where the two subclasses differ; the shared Update asks it for each object it
  // switches.
  virtual bool Active() const = 0;
};
class Activate final : public ActivateAction {
 protected:
  bool Active() const override { return true; }
};
class Deactivate final : public ActivateAction {
 protected:
  bool Active() const override { return false; }
};

// Hides the engine function of the same name inside this namespace, so calls to that one must stay
// qualified.
class Instantiate final : public BaseAction {
 public:
  Value Object;
  std::vector<Field> Fields() override { return {{"Object", &Object}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class InstantiateAt final : public BaseAction {
 public:
  Value Object;
  // Starts as an explicit zero vector, unlike the Position of PlayAudioAt, which is
  // default-constructed.
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Object", &Object}, {"Position", &Position}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class PlayAudioAt final : public BaseAction {
 public:
  Value Clip;
  Value Position;
  Value Volume{1.0f};
  std::vector<Field> Fields() override { return {{"Clip", &Clip}, {"Position", &Position}, {"Volume", &Volume}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetAnimatorTrigger final : public BaseAction {
 public:
  Value Name{""};
  std::vector<Field> Fields() override { return {{"Name", &Name}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetAnimatorValue final : public BaseAction {
 public:
  // Both members spell the type as AI::Value because the member named Value takes over the bare
  // name within the class.
  AI::Value Name{""};
  // The default is a float, so Update drives a float parameter until the graph supplies a boolean.
  AI::Value Value{0.0f};
  std::vector<Field> Fields() override { return {{"Name", &Name}, {"Value", &Value}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Log final : public BaseAction {
 public:
  AI::Value Value;
  std::vector<Field> Fields() override { return {{"Value", &Value}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Spans several updates, from the request through the performance to its end.
class CustomAction final : public BaseAction {
 public:
  Value Name{""};
  std::vector<Field> Fields() override { return {{"Name", &Name}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class If final : public BaseAction {
 public:
  AI::Value Value{true};
  std::vector<Field> Fields() override { return {{"Value", &Value}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class ChanceIf final : public BaseAction {
 public:
  // The draw in [0, 1]; the engine's random source unless a test pins it.
  static float (*Draw)();

  // The share of draws that succeed: at 0.5 a draw of 0.3 succeeds and one of 0.7 fails.
  Value Fraction{0.5f};
  std::vector<Field> Fields() override { return {{"Fraction", &Fraction}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class Wait final : public BaseAction {
 public:
  // Read once, on the first Update; changing the source value later does not alter a wait already
  // running.
  Value Duration{1.0f};
  std::vector<Field> Fields() override { return {{"Duration", &Duration}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

// Supplies the empty field list, leaving subclasses only Update to write.
class NoParameterAction : public BaseAction {
 public:
  std::vector<Field> Fields() override { return {}; }
};

class NextFrame final : public NoParameterAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};
class Hold final : public NoParameterAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};
class RestartLayer final : public NoParameterAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};
// Restarts from the parent of the current action, falling back to a full layer reset when there is
// none.
class RestartNode final : public NoParameterAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};
// Writes to the record of the layer it runs on; UnfreezeAboveLayers writes the opposite flag to
// the same record.
class FreezeAboveLayers final : public NoParameterAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};
class UnfreezeAboveLayers final : public NoParameterAction {
 public:
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
