#pragma once
// The component that makes a character run a behaviour graph: it holds the graph asset and
// one interpreter state, steps the state once per frame (before the character's Actor moves
// on the inputs it gives), and turns what happens to the character — hits, heard alerts, its
// death, resurrection and first appearance — into events. A registry of the enabled drivers
// lets alerts find the driver of a scene object and deaths, resurrections and spawns reach
// every driver.
#include <vector>

#include "ai_graph/brain.h"
#include "ai_graph/state.h"
#include "characters/actors/alerts.h"
#include "characters/brain/base_brain.h"
#include "characters/motor/motor_listeners.h"
#include "engine/core/component.h"

namespace Ostrim {

class Actor;
struct Hit;

class AIController final : public BaseBrain, public IHealthListener, public IAlertListener {
  ENG_COMPONENT(AIController)
  AIController() = default;
  AIController(const AIController&) = default;

  eng::Ref<AI::Brain> Brain;
  // Per character; a copy of the component starts with a fresh state.
  eng::Transient<AI::State> State;
  float FieldOfView = 200;
  float ViewDistance = 40;
  float AimError = 2;  // degrees added to the gun's error every frame

  // The enabled driver of a scene object, or none.
  static AIController* Get(const eng::GameObject* obj);
  // The enabled drivers in the order they were enabled.
  static const std::vector<AIController*>& All();

  // An alert broadcast within the character's hearing; the interpreter decides what it means.
  void Hear(const GeneratedAlert& alert) override;
  // Reached by the name "OnHit" from weapons and body parts.
  void OnHit(const Hit& hit);
  void OnDead() override;
  void OnResurrect() override;
  BaseActor* Threat() const override;

  // Ahead of the Actor, which acts on this frame's inputs in its own update.
  int ExecutionOrder() const override { return -50; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  bool HasSpawned() const { return _hasSpawned; }

 private:
  void Broadcast(AI::AIEvent type);
  void Unregister();

  eng::Ref<Actor> _actor;
  bool _hasSpawned = false;
};

}  // namespace Ostrim
