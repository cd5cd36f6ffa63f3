/*
 * Actions here turn their parameters into an EventDesc and feed it to their own state, to chosen
 * objects or to the actors in an area. Build resolves the values in the sender's state, so
 * receivers get finished values rather than references into another graph. Delivery to other
 * objects always ends in FeedObject, which needs an AIController on the receiver. A trigger goes
 * by ID within the sender's own graph but by name to others, because the ID is looked up in the
 * sender's brain.
 */
#include "ai_graph/actions/signalling.h"

#include <algorithm>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/nodes.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"

namespace Ostrim::AI {

// Called after an action has listed its own fields, so the four value slots come last. The stored
// pointers lead into this object.
void EventValues::AddValueFields(std::vector<Field>& fields) {
  fields.push_back({"Value0", &Value0});
  fields.push_back({"Value1", &Value1});
  fields.push_back({"Value2", &Value2});
  fields.push_back({"Value3", &Value3});
}

// Id and name are alternatives: callers give a trigger ID with an empty name, a trigger name with
// ID 0, or neither for a plain event.
EventDesc EventValues::Build(State& state, AIEvent type, int32_t id, std::string name) {
  EventDesc desc;
  desc.Type = type;
  desc.ID = id;
  desc.Name = std::move(name);
  desc.Value0 = state.Dereference(Value0);
  desc.Value1 = state.Dereference(Value1);
  desc.Value2 = state.Dereference(Value2);
  desc.Value3 = state.Dereference(Value3);
  return desc;
}

// Copies only the types a trigger declares; the slots' contents stay as they are. A trigger with
// two values sets Value0 and Value1 and leaves the other two alone, and an unknown trigger changes
// nothing.
void EventValues::TypeFrom(const Brain& brain, int32_t trigger) {
  const Ostrim::AI::Trigger* t = brain.GetTrigger(trigger);
  if (!t) return;
  Value* slots[] = {&Value0, &Value1, &Value2, &Value3};
  for (size_t i = 0; i < 4 && i < t->Values.size(); ++i) slots[i]->Type = t->Values[i].Type;
}

// True means the event was handed to a controller, not that the receiver reacted to it. A null
// object and one without a controller are both reported as false.
bool FeedObject(eng::GameObject* object, const EventDesc& desc) {
  if (!object) return false;
  AIController* driver = object->GetComponent<AIController>();
  if (!driver) return false;
  driver->State->Feed(desc, false);
  return true;
}

// The target is resolved in the sender's state and may be one object or an array; any other type
// counts as nobody reached.
bool FeedTargets(State& state, const Value& target, const EventDesc& desc) {
  const Value t = state.Dereference(target);
  if (t.Type == ValueType::SceneObject) return FeedObject(t.SceneObject(), desc);
  if (t.Type != ValueType::Array || !t.Array) return false;
  // The count may claim more elements than the storage holds.
  const int n = std::min(t.Count(), static_cast<int>(t.Array->size()));
  bool any = false;
  // FeedObject has to stand to the left of the or. With any first, short-circuiting would stop
  // feeding after the first success.
  for (int i = 0; i < n; ++i) any = FeedObject((*t.Array)[i].SceneObject(), desc) || any;
  return any;
}

// Returns how many controllers were fed, not how many actors were found: if three actors match and
// one has no AIController, the result is 2.
int FeedArea(State& state, const Value& center, const Value& radius, const Value& team, const Value& includeDead,
             const Value& includeSelf, const EventDesc& desc) {
  const eng::Vec3 c = state.GetPosition(center);
  const float r = state.Dereference(radius).Float();
  const ActorTeam side = state.Dereference(team).Team();
  // The sender stays the reference for the team comparison even when it is itself among the
  // receivers. Only the ignore pointer changes, and null there means nobody is left out.
  const BaseActor* self = state.Actor();
  const BaseActor* ignore = state.Dereference(includeSelf).Bool() ? nullptr : self;
  const int found = state.Dereference(includeDead).Bool() ? AIUtil::FindActorsIncludingDead(c, r, ignore)
                                                          : AIUtil::FindActors(c, r, ignore);
  // Copied out first: feeding may not run queries, but the buffer is shared.
  std::vector<BaseActor*> actors(AIUtil::Actors().begin(), AIUtil::Actors().begin() + found);
  int count = 0;
  for (BaseActor* a : actors) {
    if (!a || !AIUtil::CompareTeams(self, a, side)) continue;
    if (FeedObject(&a->gameObject(), desc)) ++count;
  }
  return count;
}

std::vector<Field> GenerateEvent::Fields() {
  std::vector<Field> f{{"Event", &Event}};
  AddValueFields(f);
  return f;
}
// Feeds the sender's own state, so there is no receiver to miss and no failure output.
AIResult GenerateEvent::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.Feed(Build(state, Event, 0, {}), false);
  return AIResult::Finish();
}

std::vector<Field> SendEventTo::Fields() {
  std::vector<Field> f{{"Target", &Target}, {"Event", &Event}};
  AddValueFields(f);
  return f;
}
// The event is built before any receiver is known; the action fails when the target yields no
// controller.
AIResult SendEventTo::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  return FeedTargets(state, Target, Build(state, Event, 0, {})) ? AIResult::Finish() : AIResult::Failure();
}

std::vector<Field> SendEventInArea::Fields() {
  std::vector<Field> f{{"Center", &Center},           {"Radius", &Radius},           {"Team", &Team},
                       {"IncludeDead", &IncludeDead}, {"IncludeSelf", &IncludeSelf}, {"Event", &Event}};
  AddValueFields(f);
  return f;
}
AIResult SendEventInArea::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  // Built once, so every receiver in the area gets the same resolved values.
  const EventDesc desc = Build(state, Event, 0, {});
  return FeedArea(state, Center, Radius, Team, IncludeDead, IncludeSelf, desc) > 0 ? AIResult::Finish()
                                                                                   : AIResult::Failure();
}

// The return type is qualified because the member Trigger hides the type of that name inside the
// class.
const Ostrim::AI::Trigger* SetOffAction::GetTrigger(const Brain& brain) const { return brain.GetTrigger(Trigger.ID); }

// Writes desc only on success, so callers must check the result before feeding it.
bool SetOffAction::BuildByName(State& state, EventDesc& desc) {
  const Ostrim::AI::Trigger* t = state.Brain() ? GetTrigger(*state.Brain()) : nullptr;
  // A trigger the sender's graph lacks has no name to send by: nothing is sent.
  if (!t) return false;
  // ID 0 goes with the name, leaving the receiver to find its own trigger of that name.
  desc = Build(state, AIEvent::Trigger, 0, t->Name);
  return true;
}

std::vector<Field> SetOff::Fields() {
  std::vector<Field> f{{"Trigger", &Trigger}};
  AddValueFields(f);
  return f;
}
// The event stays within the graph that defines the trigger, so the ID is enough and no name
// lookup is needed.
AIResult SetOff::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.Feed(Build(state, AIEvent::Trigger, Trigger.ID, {}), false);
  return AIResult::Finish();
}

std::vector<Field> SetOffFor::Fields() {
  std::vector<Field> f{{"Target", &Target}, {"Trigger", &Trigger}};
  AddValueFields(f);
  return f;
}
// Fails in two cases: the sender's graph lacks the trigger, or no target has a controller. The
// first is checked before any target is resolved.
AIResult SetOffFor::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  EventDesc desc;
  if (!BuildByName(state, desc)) return AIResult::Failure();
  return FeedTargets(state, Target, desc) ? AIResult::Finish() : AIResult::Failure();
}

std::vector<Field> SetOffInArea::Fields() {
  std::vector<Field> f{{"Center", &Center},           {"Radius", &Radius},           {"Team", &Team},
                       {"IncludeDead", &IncludeDead}, {"IncludeSelf", &IncludeSelf}, {"Trigger", &Trigger}};
  AddValueFields(f);
  return f;
}
// As in SetOffFor, a missing trigger ends the action early, here before the area is searched.
AIResult SetOffInArea::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  EventDesc desc;
  if (!BuildByName(state, desc)) return AIResult::Failure();
  return FeedArea(state, Center, Radius, Team, IncludeDead, IncludeSelf, desc) > 0 ? AIResult::Finish()
                                                                                   : AIResult::Failure();
}

// The position is resolved now and sent as a plain value, so moving the source afterwards does not
// change the event.
AIResult SetOffInvestigate::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.Feed(AIEvent::Investigate, Value(state.GetPosition(Position)), false);
  return AIResult::Finish();
}

AIResult SetOffSearch::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  state.Feed(AIEvent::Search, Value(state.GetPosition(Position)), false);
  return AIResult::Finish();
}

// The state does the spreading and its answer selects the output; only the distance is resolved
// here.
AIResult SpreadTargetToFriends::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  return state.SpreadTargetToFriends(state.Dereference(Distance).Float()) ? AIResult::Success() : AIResult::Failure();
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(GenerateEvent, Action) { return Marks().Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SendEventTo, Action) { return Marks().Success("Done").Failure("Unable").Immediate(); }
OSTRIM_AI_CLASS(SendEventInArea, Action) { return Marks().Success("Done").Failure("None").Immediate(); }
OSTRIM_AI_CLASS(SetOff, Action) { return Marks().Success("Done").Immediate(); }
// Unable covers a missing trigger as well as a target nobody could be reached through.
OSTRIM_AI_CLASS(SetOffFor, Action) { return Marks().Success("Done").Failure("Unable").Immediate(); }
// None likewise stands for two cases: the trigger was missing, or no controller in the area was
// fed.
OSTRIM_AI_CLASS(SetOffInArea, Action) { return Marks().Success("Done").Failure("None").Immediate(); }
OSTRIM_AI_CLASS(SetOffInvestigate, Action) { return Marks().Folder("Set Off").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetOffSearch, Action) { return Marks().Folder("Set Off").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SpreadTargetToFriends, Action) {
  return Marks().Folder("Target").Success("Success").Failure("Nobody/no target").Immediate();
}
