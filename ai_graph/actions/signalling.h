#pragma once
// Actions that build an event and feed it to the character's own interpreter, to characters
// named by a parameter, or to every character of a team within a radius; and the one that
// tells the character's friends about its target. Values travel as the constants they are in
// the sender at the moment of sending.
#include "ai_graph/behaviour.h"
#include "ai_graph/state.h"

namespace Ostrim::AI {

// The four value parameters every sender carries.
class EventValues : public BaseAction {
 public:
  Value Value0, Value1, Value2, Value3;

 protected:
  void AddValueFields(std::vector<Field>& fields);
  // The record with the values resolved in the sender.
  EventDesc Build(State& state, AIEvent type, int32_t id, std::string name);
  // Gives the values the kinds the trigger declares first (payload empty).
  void TypeFrom(const Brain& brain, int32_t trigger);
};

// Feeds `desc` to the object's driver; false for no object or no driver.
bool FeedObject(eng::GameObject* object, const EventDesc& desc);
// To the scene object, or to each of the first Count objects of an array.
bool FeedTargets(State& state, const Value& target, const EventDesc& desc);
// To every driven actor of `team` within `radius` of `center`; the number fed.
int FeedArea(State& state, const Value& center, const Value& radius, const Value& team, const Value& includeDead,
             const Value& includeSelf, const EventDesc& desc);

class GenerateEvent final : public EventValues {
 public:
  GenerateEvent() = default;
  explicit GenerateEvent(AIEvent e) : Event(e) {}
  AIEvent Event = AIEvent::Investigate;
  std::vector<Field> Fields() override;
  AIEvent GetEvent(const Brain& /*brain*/) const override { return Event; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SendEventTo final : public EventValues {
 public:
  SendEventTo() = default;
  explicit SendEventTo(AIEvent e) : Event(e) {}
  Value Target;
  AIEvent Event = AIEvent::Investigate;
  std::vector<Field> Fields() override;
  AIEvent GetEvent(const Brain& /*brain*/) const override { return Event; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SendEventInArea final : public EventValues {
 public:
  SendEventInArea() = default;
  explicit SendEventInArea(AIEvent e) : Event(e) {}
  Value Center = Value::Builtin(BuiltinValue::SelfPosition);
  Value Radius{10.0f};
  Value Team{ActorTeam::Friendly};
  Value IncludeDead{false};
  Value IncludeSelf{false};
  AIEvent Event = AIEvent::Investigate;
  std::vector<Field> Fields() override;
  AIEvent GetEvent(const Brain& /*brain*/) const override { return Event; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetOffAction : public EventValues {
 public:
  SetOffAction() = default;
  SetOffAction(const Brain& brain, int32_t trigger) {
    Trigger.ID = trigger;
    TypeFrom(brain, trigger);
  }
  TriggerReference Trigger;
  const Ostrim::AI::Trigger* GetTrigger(const Brain& brain) const override;

 protected:
  // Sent by name to other graphs; false when the sender's brain lacks the trigger.
  bool BuildByName(State& state, EventDesc& desc);
};

class SetOff final : public SetOffAction {
 public:
  using SetOffAction::SetOffAction;
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetOffFor final : public SetOffAction {
 public:
  using SetOffAction::SetOffAction;
  Value Target;
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetOffInArea final : public SetOffAction {
 public:
  using SetOffAction::SetOffAction;
  Value Center = Value::Builtin(BuiltinValue::SelfPosition);
  Value Radius{10.0f};
  Value Team{ActorTeam::Friendly};
  Value IncludeDead{false};
  Value IncludeSelf{false};
  std::vector<Field> Fields() override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetOffInvestigate final : public BaseAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SetOffSearch final : public BaseAction {
 public:
  Value Position{eng::Vec3(0.0f)};
  std::vector<Field> Fields() override { return {{"Position", &Position}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class SpreadTargetToFriends final : public BaseAction {
 public:
  Value Distance{20.0f};
  std::vector<Field> Fields() override { return {{"Distance", &Distance}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
