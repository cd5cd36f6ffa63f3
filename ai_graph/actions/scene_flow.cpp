/*
 * Each Update resolves its inputs through the state, performs one scene or layer operation and
 * reports the outcome as an AIResult. Most actions complete in one call. Wait, NextFrame and
 * CustomAction instead keep their progress in ActionState::HasStarted, so a later Update takes a
 * different path from the first. The registrations at the end give each action its outputs, and
 * these have to agree with the results its Update can return.
 */
#include "ai_graph/actions/scene_flow.h"

#include <algorithm>

#include "ai_graph/brain.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/nodes.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Ostrim::AI {

// A single object fails only when it is null. An array succeeds if at least one element was
// switched: with Count 5, storage for 3 and one null among them, n is 3, done ends at 2 and the
// action finishes. An empty array, or one holding only nulls, fails.
AIResult ActivateAction::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  const Value v = state.Dereference(Object);
  if (v.Type == ValueType::SceneObject) {
    eng::GameObject* obj = v.SceneObject();
    if (!obj) return AIResult::Failure();
    obj->SetActive(Active());
    return AIResult::Finish();
  }
  // This rejects other value types as well as an array without storage, which must happen before
  // size() is read below.
  if (v.Type != ValueType::Array || !v.Array) return AIResult::Failure();
  // The count may claim more elements than the storage holds.
  const int n = std::min(v.Count(), static_cast<int>(v.Array->size()));
  int done = 0;
  for (int i = 0; i < n; ++i) {
    if (eng::GameObject* obj = (*v.Array)[i].SceneObject()) {
      obj->SetActive(Active());
      ++done;
    }
  }
  return done > 0 ? AIResult::Finish() : AIResult::Failure();
}

namespace {
// Wraps the copy in a one-element array, matching the single parameter that kCopy declares for the
// output.
AIResult Copied(eng::GameObject& copy) {
  return AIResult::Finish(std::make_shared<ValueArray>(1, Value(&copy)));
}
}  // namespace

// The template supplies both position and rotation, so the copy starts exactly where the template
// stands.
AIResult Instantiate::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  eng::GameObject* t = state.Dereference(Object).SceneObject();
  if (!t) return AIResult::Failure();
  return Copied(eng::Instantiate(*t, t->transform().position(), t->transform().rotation()));
}

// Only the position comes from the parameter; the rotation is still the template's, so the null
// check has to come first.
AIResult InstantiateAt::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  eng::GameObject* t = state.Dereference(Object).SceneObject();
  if (!t) return AIResult::Failure();
  return Copied(eng::Instantiate(*t, state.GetPosition(Position), t->transform().rotation()));
}

// Without a clip nothing is played and the action still finishes, as it registers no failure
// output.
AIResult PlayAudioAt::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  if (eng::AudioClip* clip = state.Dereference(Clip).AudioClip())
    eng::AudioSource::PlayClipAtPoint(clip, state.GetPosition(Position), state.Dereference(Volume).Float());
  return AIResult::Finish();
}

AIResult SetAnimatorTrigger::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  if (eng::Animator* animator = state.Animator()) animator->SetTrigger(state.Dereference(Name).Text);
  return AIResult::Finish();
}

// The type of the resolved value picks the setter. Anything other than a boolean or a float leaves
// the animator untouched, and the action finishes all the same.
AIResult SetAnimatorValue::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  eng::Animator* animator = state.Animator();
  if (!animator) return AIResult::Finish();
  const std::string name = state.Dereference(Name).Text;
  // The type needs its namespace here because the member Value hides the bare name.
  const AI::Value v = state.Dereference(Value);
  if (v.Type == ValueType::Boolean) animator->SetBool(name, v.Bool());
  else if (v.Type == ValueType::Float) animator->SetFloat(name, v.Float());
  return AIResult::Finish();
}

AIResult Log::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  eng::Log::Info(state.Dereference(Value).Text);
  return AIResult::Finish();
}

// Runs in three phases: ask the actor for the action on each Update until it is seen performing,
// hold while it performs, then finish once it has stopped. HasStarted records that the performance
// was seen, not that the input was sent.
AIResult CustomAction::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  const bool performing = actor && actor->IsPerformingCustomAction();
  // Tested before the request below, so that the end of the performance finishes the action
  // instead of asking for it again.
  if (values.HasStarted) return performing ? AIResult::Hold(0) : AIResult::Finish();
  if (performing) values.HasStarted = true;
  else if (actor) actor->InputCustomAction(state.Dereference(Name).Text);
  return AIResult::Hold(0);
}

AIResult If::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  return state.Dereference(Value).Bool() ? AIResult::SuccessOrHold() : AIResult::FailureOrHold();
}

// A replaceable function pointer, so the source of the draw can be changed without touching
// Update.
float (*ChanceIf::Draw)() = &eng::Random::value;

// Succeeds when the draw does not exceed Fraction. The tiny addend matters only near zero: with
// Fraction 0 and a draw of 0 the sum is above 0 and fails, provided denormals are kept. At 1 it
// rounds away, so a draw of 1 against Fraction 1 still succeeds.
AIResult ChanceIf::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  const float r = Draw();
  if (r + 1.401298e-45f > state.Dereference(Fraction).Float()) return AIResult::FailureOrHold();
  return AIResult::SuccessOrHold();
}

// The second Update finishes without looking at a clock, so the length of the wait rests entirely
// on the duration handed to Hold.
AIResult Wait::Update(State& state, int /*layer*/, ActionState& values) {
  if (values.HasStarted) return AIResult::Finish();
  values.HasStarted = true;
  return AIResult::Hold(state.Dereference(Duration).Float());
}

// Same two steps as Wait but with a zero hold, which leaves just the gap between two updates.
AIResult NextFrame::Update(State& /*state*/, int /*layer*/, ActionState& values) {
  if (values.HasStarted) return AIResult::Finish();
  values.HasStarted = true;
  return AIResult::Hold(0);
}

// Returns a new hold every time and so never ends the node by itself.
AIResult Hold::Update(State& /*state*/, int /*layer*/, ActionState& /*values*/) { return AIResult::Hold(10); }

// Returns Triggered rather than Finish: the layer has already been reset here and no output is
// registered to follow.
AIResult RestartLayer::Update(State& state, int layer, ActionState& /*values*/) {
  state.Layers[layer].ReInit();
  return AIResultType::Triggered;
}

// Goes back to the parent of the current action. With Parent 7 the layer goes to node 7; with
// Parent 0 or below, no brain or no such action, the whole layer is reset instead.
AIResult RestartNode::Update(State& state, int layer, ActionState& /*values*/) {
  const ActionNode* node = state.Brain() ? state.Brain()->GetAction(state.Layers[layer].CurrentNode) : nullptr;
  if (node && node->Parent > 0) state.Go(layer, node->Parent);
  else state.Layers[layer].ReInit();
  return AIResultType::Triggered;
}

AIResult FreezeAboveLayers::Update(State& state, int layer, ActionState& /*values*/) {
  state.Layers[layer].HasFreezeValue = true;
  state.Layers[layer].IsFreezingAboveLayers = true;
  return AIResult::Finish();
}

// HasFreezeValue is set here too, which keeps an explicit false distinct from a layer that has
// given no value.
AIResult UnfreezeAboveLayers::Update(State& state, int layer, ActionState& /*values*/) {
  state.Layers[layer].HasFreezeValue = true;
  state.Layers[layer].IsFreezingAboveLayers = false;
  return AIResult::Finish();
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

namespace {
// Describes the one element that Copied returns; the two must change together.
const std::vector<ResultParameter> kCopy = {{"Object", ValueType::SceneObject, false}};
}

OSTRIM_AI_CLASS(Activate, Action) { return Marks().Folder("Object").Success("Done").Failure("Null").Immediate(); }
OSTRIM_AI_CLASS(Deactivate, Action) { return Marks().Folder("Object").Success("Done").Failure("Null").Immediate(); }
OSTRIM_AI_CLASS(Instantiate, Action) {
  return Marks().Folder("Object").Success("Done", kCopy).Failure("Null").Immediate();
}
OSTRIM_AI_CLASS(InstantiateAt, Action) {
  return Marks().Folder("Object").Success("Done", kCopy).Failure("Null").Immediate();
}
OSTRIM_AI_CLASS(PlayAudioAt, Action) { return Marks().Folder("Audio").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetAnimatorTrigger, Action) { return Marks().Folder("Animator").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(SetAnimatorValue, Action) { return Marks().Folder("Animator").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(Log, Action) { return Marks().Success("Done").Immediate(); }
// Not marked immediate, since the first Update holds even when the actor is already performing.
OSTRIM_AI_CLASS(CustomAction, Action) { return Marks().Success("Done"); }
OSTRIM_AI_CLASS(If, Action) { return Marks().Success("True").Failure("False").Immediate(); }
OSTRIM_AI_CLASS(ChanceIf, Action) { return Marks().Success("Yes").Failure("No").Immediate(); }
// Holds for its duration, so it does not complete within one step.
OSTRIM_AI_CLASS(Wait, Action) { return Marks().Success("Done"); }
OSTRIM_AI_CLASS(NextFrame, Action) { return Marks().Success("Done").Immediate(); }
// Has no outputs, in keeping with an Update that only holds, and is the one action here that
// leaves moving, aiming, firing and crouching allowed.
OSTRIM_AI_CLASS(Hold, Action) { return Marks().AllowMove().AllowAim().AllowFire().AllowCrouch(); }
OSTRIM_AI_CLASS(RestartLayer, Action) { return Marks().Folder("Layer").Immediate(); }
OSTRIM_AI_CLASS(RestartNode, Action) { return Marks().Folder("Layer").Immediate(); }
OSTRIM_AI_CLASS(FreezeAboveLayers, Action) { return Marks().Folder("Layer").Success("Done").Immediate(); }
OSTRIM_AI_CLASS(UnfreezeAboveLayers, Action) { return Marks().Folder("Layer").Success("Done").Immediate(); }
