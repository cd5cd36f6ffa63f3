/*
 * Keeps the enabled drivers in two shared containers, a map keyed by scene object and a list in
 * enabling order, and turns callbacks into events for interpreter states. Enabling adds a driver
 * to both, and disabling or destroying takes it out again. Hits and alerts go to this driver's own
 * state, while deaths, resurrections and the first appearance go to all listed drivers with this
 * object attached.
 */
#include "ai_graph/ai_controller.h"

#include <algorithm>
#include <unordered_map>

#include "characters/actors/actor.h"
#include "characters/motor/character_motor.h"
#include "engine/core/event.h"
#include "engine/core/ops.h"

namespace Ostrim {

namespace {

struct Registry {
  std::unordered_map<const eng::GameObject*, AIController*> _map;
  std::vector<AIController*> _all;
};

eng::Static<Registry>& Drivers() {
  static eng::Static<Registry> registry;
  return registry;
}

}  // namespace

ENG_OP(AIController, OnHit);

AIController* AIController::Get(const eng::GameObject* obj) {
  auto& map = Drivers()->_map;
  auto it = map.find(obj);
  return it == map.end() ? nullptr : it->second;
}

const std::vector<AIController*>& AIController::All() { return Drivers()->_all; }

void AIController::Awake() {
  _actor = GetComponent<Actor>();
  if (Brain) {
    State->FieldOfView = FieldOfView;
    State->ViewDistance = ViewDistance;
    State->Setup(Brain.get(), _actor.get());
  }
}

void AIController::OnEnable() {
  Drivers()->_map[&gameObject()] = this;
  Drivers()->_all.push_back(this);
}

void AIController::Unregister() {
  auto& r = *Drivers();
  auto it = r._map.find(&gameObject());
  // A second driver enabled on the same object replaces the map entry, so only the one still
  // recorded may erase it.
  if (it != r._map.end() && it->second == this) r._map.erase(it);
  auto a = std::find(r._all.begin(), r._all.end(), this);
  if (a != r._all.end()) r._all.erase(a);
}

void AIController::OnDisable() { Unregister(); }
void AIController::OnDestroy() { Unregister(); }

void AIController::Broadcast(AI::AIEvent type) {
  // Receivers' reactions may enable or disable drivers; walk a copy.
  const std::vector<AIController*> all = Drivers()->_all;
  const AI::Value self(&gameObject());
  // The live list is consulted before the pointer is used, so a driver that an earlier reaction
  // disabled is skipped; one enabled meanwhile is not in the copy.
  for (AIController* d : all)
    if (std::find(Drivers()->_all.begin(), Drivers()->_all.end(), d) != Drivers()->_all.end())
      d->State->Feed(type, self, false);
}

void AIController::Update() {
  // A graph assigned or swapped after Awake is picked up here, before the state is stepped.
  if (Brain.get() != State->Brain()) State->Setup(Brain.get(), _actor.get());
  if (_actor)
    if (BaseGun* gun = _actor->Weapon().Gun()) gun->AddErrorThisFrame(AimError);
  if (!_hasSpawned) {
    Broadcast(AI::AIEvent::Spawned);
    _hasSpawned = true;
  }
  State->FieldOfView = FieldOfView;
  State->ViewDistance = ViewDistance;
  State->Update();
}

void AIController::Hear(const GeneratedAlert& alert) { State->Feed(alert); }

void AIController::OnHit(const Hit& hit) {
  State->Feed(AI::AIEvent::GetHit, AI::Value(hit.Position), AI::Value(hit.Normal), AI::Value(hit.Attacker.get()),
              false);
}

void AIController::OnDead() { Broadcast(AI::AIEvent::Dead); }
void AIController::OnResurrect() { Broadcast(AI::AIEvent::Resurrected); }

BaseActor* AIController::Threat() const { return State->TargetActor.get(); }

}  // namespace Ostrim
