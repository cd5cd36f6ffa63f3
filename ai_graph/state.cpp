/*
 * Runs a behaviour graph for one character. Update first refreshes what the character knows about
 * its target, friends and close enemies, then steps the layers from the highest index down until
 * one of them freezes the rest. Perception and actions report through Feed, which queues the event
 * on the layers and reacts to it at once, often by changing the target or feeding a follow-up
 * event. Stepping a layer matches its queued events and conditions against transitions; Trigger
 * evaluates the saves of the one taken and Go moves the layer. Setup has to bind a brain first,
 * since Update and Feed do nothing without one. The layers share the Values map, while node
 * records and event queues belong to one layer.
 */
#include "ai_graph/state.h"

#include <algorithm>
#include <limits>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain.h"
#include "characters/actors/actor.h"
#include "characters/actors/actors.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace Ostrim::AI {

namespace {

// Keeps the map and the order list holding the same ids. An id is listed on its first store, and
// overwriting its record leaves its place in the order unchanged.
template <class Map, class Record>
void Store(Map& map, std::vector<int32_t>& order, int32_t id, const Record& record) {
  // This test has to come before the write, because map[id] creates the entry and the id would
  // then look already listed.
  if (map.find(id) == map.end()) order.push_back(id);
  map[id] = record;
}

// Counterpart of Store: an id the map does not hold leaves both containers untouched.
template <class Map>
void Drop(Map& map, std::vector<int32_t>& order, int32_t id) {
  if (map.erase(id) == 0) return;
  auto it = std::find(order.begin(), order.end(), id);
  if (it != order.end()) order.erase(it);
}

// Compares the objects behind the references. A null `x` therefore matches an entry whose object
// is gone.
template <class T>
bool Holds(const std::vector<eng::Ref<T>>& v, const T* x) {
  return std::any_of(v.begin(), v.end(), [&](const eng::Ref<T>& r) { return r.get() == x; });
}
// Removes the first match and no more. That is enough for the waiting lists because Feed checks
// Holds before it adds; with a null `x` one emptied entry goes per call.
template <class T>
void EraseRef(std::vector<eng::Ref<T>>& v, const T* x) {
  auto it = std::find_if(v.begin(), v.end(), [&](const eng::Ref<T>& r) { return r.get() == x; });
  if (it != v.end()) v.erase(it);
}

// Dereferences without a test, so callers check for null first.
eng::Vec3 PositionOf(const eng::GameObject* obj) { return obj->transform().position(); }
float Distance(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(a - b); }
// A vector of length 1e-5 or less gives zero instead of a division by almost nothing, so the
// result has length one or zero.
eng::Vec3 Normalise(const eng::Vec3& v) {
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : eng::Vec3(0.0f);
}
// With up as +Y, forward (0, 0, 1) gives (1, 0, 0). A tilted forward gives a shorter vector, as
// the cross product is not normalised here.
eng::Vec3 RightOf(const eng::Vec3& f) { return glm::cross(eng::vec3::up, f); }

// Relative direction `d` about forward `f`; false for a number that is no direction.
bool Relative(int d, const eng::Vec3& f, eng::Vec3& out) {
  // The numbers step round clockwise by 45 degrees: 0 ahead, 2 right, 4 back, 6 left. For forward
  // (0, 0, 1), 1 gives about (0.71, 0, 0.71), while 7 gives (-1, 0, 1), whose length is about
  // 1.41.
  const eng::Vec3 r = RightOf(f);
  switch (d) {
    case 0: out = f; return true;
    case 1: out = Normalise(f + r); return true;
    case 2: out = r; return true;
    case 3: out = Normalise(r - f); return true;
    case 4: out = -f; return true;
    case 5: out = Normalise(-f - r); return true;
    case 6: out = -r; return true;
    case 7: out = f - r; return true;  // not normalised, as the graphs were tuned with it
    // `out` still gets forward. GetDirection ignores the answer and so falls back to facing ahead,
    // while GetFacing replaces it with zero and reports the failure.
    default: out = f; return false;
  }
}

}  // namespace

// ---- LayerState

NodeState LayerState::GetActionState(int32_t id) const {
  // Answers a copy, or a default record for a node that has none. Changes made to it count only
  // once they are handed back through SetState.
  auto it = ActionStates.find(id);
  return it == ActionStates.end() ? NodeState{} : it->second;
}
void LayerState::SetState(int32_t id, const NodeState& state) { Store(ActionStates, ActiveActions, id, state); }
void LayerState::RemoveActionState(int32_t id) { Drop(ActionStates, ActiveActions, id); }
ExtensionState LayerState::GetExtensionState(int32_t id) const {
  auto it = ExtensionStates.find(id);
  return it == ExtensionStates.end() ? ExtensionState{} : it->second;
}
void LayerState::SetState(int32_t id, const ExtensionState& state) { Store(ExtensionStates, ActiveExtensions, id, state); }
void LayerState::RemoveExtensionState(int32_t id) { Drop(ExtensionStates, ActiveExtensions, id); }

// From here to EndUpdate, events added to this layer wait in FutureEvents, so the queue being
// searched does not grow under the step. Another layer is not updating at that moment and takes
// the same event straight into its current queue.
void LayerState::BeginUpdate() {
  _isUpdating = true;
  FutureEvents.clear();
}

// Events that no transition consumed during the step are dropped here, and those fed during it
// become current for the next one.
void LayerState::EndUpdate() {
  _isUpdating = false;
  // Clearing before the swap leaves FutureEvents empty as well as discarding the leftovers.
  CurrentEvents.clear();
  std::swap(CurrentEvents, FutureEvents);
}

void LayerState::Add(const EventDesc& desc) {
  std::vector<EventDesc>& list = _isUpdating ? FutureEvents : CurrentEvents;
  // A layer that is not stepped, because another freezes it or the character is dead, keeps
  // collecting events. At the limit the oldest one makes room, so the newest are kept.
  if (list.size() >= kMaxQueuedEvents) list.erase(list.begin());
  list.push_back(desc);
}

// ---- accessors

Ostrim::Actor* State::Actor() const { return _actor.get(); }
eng::Animator* State::Animator() const { return _animator.get(); }
eng::GameObject* State::Object() const { return _actor ? &_actor->gameObject() : nullptr; }
// Checks against _friendCount and not the vector's size, since slots past the count hold leftovers
// of earlier scans. A valid index can still answer null when that controller is gone.
AIController* State::Friend(int i) const { return i >= 0 && i < _friendCount ? _friends[i].get() : nullptr; }

LayerState State::FreshLayer() { return LayerState{}; }

// An index outside the layers answers 0, the same as a layer that is in no node.
int32_t State::GetCurrentNode(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(Layers.size())) return 0;
  return Layers[layer].CurrentNode;
}

const ActionNode* State::ParentOf(const ActionNode* node) const {
  return node && _brain ? _brain->GetAction(node->Parent) : nullptr;
}

// ---- setup and the frame

void State::Setup(Ostrim::AI::Brain* brain, Ostrim::Actor* actor) {
  _actor = actor;
  _animator = actor ? actor->GetComponent<eng::Animator>() : nullptr;
  if (brain) {
    const size_t n = brain->Layers.size();
    if (Layers.size() != n) {
      // The running ids belong to the old graph, so the nodes are escaped through `_brain` before
      // it is replaced further down.
      if (_brain) {
        for (size_t i = 0; i < Layers.size(); ++i) {
          const int32_t id = Layers[i].CurrentNode;
          if (id <= 0) continue;
          // The layer is emptied before Escape, so the node's clean-up already sees a layer
          // without a current node or records.
          Layers[i] = FreshLayer();
          if (const ActionNode* a = _brain->GetAction(id)) a->Escape(*this, static_cast<int>(i), id);
        }
      }
      Layers.assign(n, FreshLayer());
    }
  }
  _brain = brain;
  if (!brain) return;
  for (size_t i = 0; i < brain->Layers.size(); ++i) {
    const int32_t id = Layers[i].CurrentNode;
    // Both lists have the same length here. When a graph with as many layers is set, a layer whose
    // node id also exists in the matching new layer carries on in it; the others start from a
    // fresh record.
    if (id == 0 || !brain->Layers[i].ContainsAction(id)) Layers[i] = FreshLayer();
  }
}

// The order matters: sightings and target changes are handled before the layers are stepped, so
// the events they feed can set off transitions in the same frame.
void State::Update() {
  if (!_brain) return;
  Ostrim::AI::Brain& b = *_brain;
  const float dt = eng::Time::deltaTime();

  if (_actor) {
    if (!_actor->IsAlive()) {
      _isDead = true;
      // Returning here leaves the layers exactly as they stood, without escaping their nodes.
      // Perception and timers stop too.
      if (b.StopOnDeath) {
        _timeAlive = 0;
        return;
      }
    } else if (_isDead) {
      // On the first living frame after a death, the character forgets its target and leaves its
      // nodes unless the graph asks to continue. The target is cleared directly, so no NoTarget
      // event is fed.
      if (!b.ContinueOnResurrection) {
        Target = nullptr;
        TargetActor = nullptr;
        TargetPosition = eng::Vec3(0.0f);
        IsTargetVisible = WasTargetLastSeenNearCover = WasInvestigationTriggered = WasSearchTriggered =
            WasTargetTooClose = false;
        TargetVisibleTime = TargetInvisibleTime = TargetSendTimer = 0;
        TargetSenderThisFrame = TargetSenderLastFrame = nullptr;
        for (size_t i = 0; i < Layers.size(); ++i) {
          const int32_t id = Layers[i].CurrentNode;
          if (id >= 1)
            if (const ActionNode* a = b.GetAction(id)) a->Escape(*this, static_cast<int>(i), id);
          // Created after Escape so the node could still find its records. Events that Escape
          // feeds are already in CurrentEvents and are carried over with the rest.
          LayerState fresh = FreshLayer();
          fresh.CurrentEvents = Layers[i].CurrentEvents;  // events not yet consumed survive
          Layers[i] = std::move(fresh);
        }
      }
      _isDead = false;
    }
  }

  // Deferred sightings: spawns are worked through as well as deaths, whichever waits.
  if (_deathCheckWait >= 0) _deathCheckWait -= dt;
  // The wait stops counting once it is below zero, so an object that starts waiting after a quiet
  // spell is checked at once; later checks are half a second apart.
  if ((!_deathCheck.empty() || !_spawnCheck.empty()) && _deathCheckWait <= 0) {
    CheckDeathsAndSpawns();
    _deathCheckWait = 0.5f;
  }

  if (!_actor || _actor->IsAlive()) _timeAlive += dt;

  // The random spacing keeps characters that started together from scanning their surroundings in
  // the same frames.
  _closeUpdateDelay -= dt;
  if (_closeUpdateDelay <= 0) {
    updateFriendsAndCloseEnemies();
    _closeUpdateDelay = eng::Random::Range(0.4f, 0.8f);
  }

  if (_targetSearchDelay >= 0) _targetSearchDelay -= dt;

  if (_visibilityDelay >= 0) _visibilityDelay -= dt;
  // Passing the present value as the previous one means that events are fed only when the sight
  // test gives a different answer.
  if (_visibilityDelay <= 0) {
    UpdateTargetVisibility(IsTargetVisible);
    _visibilityDelay = eng::Random::Range(0.1f, 0.2f);
  }

  // Looks at the cached list of close enemies every frame, which is why it follows the refresh of
  // that list above.
  if (b.SetVeryCloseTargets) checkVeryCloseEnemies();

  // A target destroyed since the last test is no longer seen.
  if (IsTargetVisible && !Target) IsTargetVisible = false;

  if (IsTargetVisible) {
    const eng::Vec3 p = PositionOf(Target);
    // Small moves add up because TargetPosition stays put until the gap exceeds 0.01. A target
    // moving 0.004 a frame is reported on the third frame, at 0.012.
    if (Distance(p, TargetPosition) > 0.01f) {
      Feed(AIEvent::NewTargetPosition, false);
      TargetPosition = p;
    }
    TargetInvisibleTime = 0;
    TargetVisibleTime += dt;
    // SpreadTargetToFriends resets the timer only if somebody counts as told. With no friend in
    // reach the timer stays above the delay and the attempt is repeated next frame.
    if (b.TellFriendsAboutTarget && TargetSendTimer > b.CommunicateDelay) SpreadTargetToFriends();
    TargetSendTimer += dt;
  } else {
    TargetVisibleTime = 0;
    if (Target) {
      TargetInvisibleTime += dt;
      // Fed once per loss of sight, as Feed sets WasInvestigationTriggered. Which timer applies
      // depends on whether the target vanished near cover.
      if (b.TriggerInvestigation && !WasInvestigationTriggered &&
          ((WasTargetLastSeenNearCover && TargetInvisibleTime > b.CoverInvestigationTimer) ||
           (!WasTargetLastSeenNearCover && TargetInvisibleTime > b.UncoveredInvestigationTimer)))
        Feed(AIEvent::Investigate, Value(TargetPosition), false);
      // Measures to the remembered position, not to where the unseen target really is. The flag
      // holds until the target changes or is dropped, so lingering there does not repeat the
      // event.
      if (b.TriggerTargetTooClose && !WasTargetTooClose && _actor &&
          Distance(_actor->transform().position(), TargetPosition) <= b.TargetTooCloseThreshold) {
        Feed(AIEvent::TargetTooClose, false);
        WasTargetTooClose = true;
      }
    } else {
      TargetInvisibleTime = 0;
      // The search costs an area query and sight tests, so it runs at most about every half second
      // while there is no target.
      if (b.SetVisibleTargetIfNone && _targetSearchDelay <= 0) {
        searchForTarget();
        _targetSearchDelay = eng::Random::Range(0.4f, 0.6f);
      }
    }
  }

  // Layers with a higher index go first and can keep the lower ones from running through the break
  // at the end of the loop.
  for (int i = static_cast<int>(Layers.size()) - 1; i >= 0; --i) {
    // The node may have been removed from the graph since the last frame; the layer then goes back
    // to its entry.
    if (Layers[i].CurrentNode != 0 && !b.GetAction(Layers[i].CurrentNode)) {
      Layers[i].CurrentNode = 0;
      Layers[i].IsEntry = true;
    }
    for (int32_t id : Layers[i].ActiveActions) {
      auto it = Layers[i].ActionStates.find(id);
      if (it == Layers[i].ActionStates.end() || !it->second.IsHolding) continue;
      it->second.Hold -= dt;
      // The smallest positive float makes this the same as Hold > 0. With 0.02 left and frames of
      // 0.016, the first leaves 0.004 and still holds, the second gives -0.012 and releases.
      it->second.IsHolding = it->second.Hold >= std::numeric_limits<float>::denorm_min();
    }
    // Done before stepping, so conditions tested in this frame read values saved in this frame.
    EvaluateGlobalSaves(i);
    Layers[i].BeginUpdate();
    // Parent 0 stands for the layer's top level. The loop that follows steps the super actions
    // around the current node, from the outermost inwards, each with its own Any and Entry.
    updateSpecificLayer(i, 0);
    bool below = false;
    int32_t id = b.GetRootActionId(Layers[i].CurrentNode);
    for (size_t guard = 0; id != 0 && guard <= b.Actions.size(); ++guard) {
      const ActionNode* a = b.GetAction(id);
      // A node with an action of its own has no inner graph to step, so the walk inwards ends
      // there.
      if (!a || a->Action()) break;
      if (updateSpecificLayer(i, id)) {
        below = true;
        break;
      }
      id = b.GetRootActionIdTill(Layers[i].CurrentNode, id);
    }
    Layers[i].EndUpdate();
    // After a transition inside a super action the freeze test is skipped, and the next lower
    // layer is stepped in this frame too.
    if (!below) {
      // A value set at run time overrides the authored flag. The authored flag counts only while
      // the layer is in an existing node, so an idle layer does not block the others.
      bool freezes;
      if (Layers[i].HasFreezeValue) freezes = Layers[i].IsFreezingAboveLayers;
      else freezes = b.Layers[i].IsFreezingLayersAbove && b.GetAction(Layers[i].CurrentNode);
      if (freezes) break;
    }
  }

  TargetSenderLastFrame = TargetSenderThisFrame;
  TargetSenderThisFrame = nullptr;
}

// Picks the nearest actor of another side that is in sight. On equal distances the first one found
// stays, and if nobody is seen the state is left unchanged.
void State::searchForTarget() {
  if (!_actor) return;
  const float r = _actor->GetViewDistance(ViewDistance, false);
  const eng::Vec3 self = _actor->transform().position();
  const int n = AIUtil::FindActors(self, r, _actor.get());
  BaseActor* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < n; ++i) {
    BaseActor* c = AIUtil::Actors()[i];
    if (!c || c->Side == _actor->Side) continue;
    if (!AIUtil::IsInSight(*_actor, c->TopPosition(), r, FieldOfView, 1.0f)) continue;
    const float d = Distance(c->transform().position(), self);
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  if (best) SetTarget(&best->gameObject());
}

// ---- target

// Steps shared by SetTarget and SetTargetAt: take the new target (or drop it) and re-arm the
// alerts. Answers the visibility to compare against: true for a new target.
bool State::takeTarget(eng::GameObject* obj) {
  // Read before the branches below clear IsTargetVisible. If the target stays the same, this is
  // the value answered.
  bool previous = IsTargetVisible;
  if (obj && obj != Target.get()) {
    Target = obj;
    TargetActor = obj->GetComponent<BaseActor>();
    WasTargetTooClose = false;
    IsTargetVisible = false;
    Feed(AIEvent::NewTarget, false);
    // Makes the visibility test that follows treat the new target as seen until now. One in sight
    // therefore feeds no TargetVisible after NewTarget, while one out of sight feeds
    // TargetInvisible.
    previous = true;
  } else if (!obj && Target) {
    WasTargetTooClose = false;
    Target = nullptr;
    TargetActor = nullptr;
    IsTargetVisible = false;
    Feed(AIEvent::NoTarget, false);
  }
  // Runs for a repeated target as well: naming it again allows another investigation. The search
  // flag is cleared only when there is an object.
  WasInvestigationTriggered = false;
  if (obj) WasSearchTriggered = false;
  return previous;
}

void State::SetTarget(eng::GameObject* obj) {
  const bool previous = takeTarget(obj);
  // Differences up to 0.1 keep the stored position here. A visible target is brought up to date by
  // Update with its finer limit of 0.01.
  if (obj && Distance(PositionOf(obj), TargetPosition) > 0.1f) {
    Feed(AIEvent::NewTargetPosition, false);
    TargetPosition = PositionOf(obj);
  }
  // Has to follow the position change, since the search for nearby cover is centred on
  // TargetPosition. Friends are told last, so they receive the new position and visibility.
  UpdateTargetVisibility(previous);
  if (_brain && _brain->TellFriendsAboutTarget) SpreadTargetToFriends();
}

// Takes a position that was reported, which may differ from where the object is. The sight test
// still uses the object itself, and if that succeeds the next Update replaces the reported
// position.
void State::SetTargetAt(eng::GameObject* obj, const eng::Vec3& position) {
  const bool previous = takeTarget(obj);
  if (Distance(position, TargetPosition) > 0.01f) {
    Feed(AIEvent::NewTargetPosition, false);
    TargetPosition = position;
  }
  UpdateTargetVisibility(previous);
  if (_brain && _brain->TellFriendsAboutTarget) SpreadTargetToFriends();
}

void State::SetTargetPosition(const eng::Vec3& position) {
  // The alert is armed again even when the position is too close to the old one to be reported as
  // new.
  WasInvestigationTriggered = false;
  if (Target) WasSearchTriggered = false;
  if (Distance(position, TargetPosition) > 0.01f) {
    Feed(AIEvent::NewTargetPosition, false);
    const bool previous = IsTargetVisible;
    TargetPosition = position;
    UpdateTargetVisibility(previous);
  }
}

void State::UnsetTarget() {
  // State is cleared before NoTarget is fed, so whatever reacts to the event finds no target.
  // TargetPosition is kept as the last known place.
  WasTargetTooClose = WasInvestigationTriggered = IsTargetVisible = WasTargetLastSeenNearCover = false;
  TargetVisibleTime = TargetInvisibleTime = 0;
  // Remembered because the event is fed only if there was a target to lose; calling this twice
  // feeds it once.
  const bool had = static_cast<bool>(Target);
  Target = nullptr;
  TargetActor = nullptr;
  if (had) Feed(AIEvent::NoTarget, false);
}

// Repeats the sight test and feeds an event only if the answer differs from `previousValue`, which
// the caller chooses. False to true feeds TargetVisible, true to false feeds TargetInvisible after
// working out whether cover was near.
void State::UpdateTargetVisibility(bool previousValue) {
  bool visible = false;
  if (Target && _actor) {
    // Actors are tested at their top; other objects have no such point, so one 1.5 above their
    // position is used.
    const eng::Vec3 p = TargetActor ? TargetActor->TopPosition() : PositionOf(Target) + eng::vec3::up * 1.5f;
    visible = AIUtil::IsInSight(*_actor, p, ViewDistance, FieldOfView, 1.0f);
  }
  IsTargetVisible = visible;
  if (visible == previousValue) return;
  if (Target) WasSearchTriggered = false;
  TargetVisibleTime = TargetInvisibleTime = 0;
  WasInvestigationTriggered = false;
  if (visible) {
    // Feeding this can drop the target at once when it is dead, so nothing after it may rely on
    // Target.
    Feed(AIEvent::TargetVisible, false);
    return;
  }
  // A target that reports a cover settles the question. Otherwise covers around the last known
  // position are looked at, and one counts if the character is not in front of it.
  if (TargetActor && TargetActor->GetCover()) {
    WasTargetLastSeenNearCover = true;
  } else {
    WasTargetLastSeenNearCover = false;
    const float range = _brain ? _brain->CoverCheckRange : 0;
    auto buffer = Util::Colliders();
    const int n = eng::Physics::OverlapSphereNonAlloc(TargetPosition, range, buffer,
                                                      eng::LayerMask(Ostrim::Layers::Cover),
                                                      eng::QueryTriggerInteraction::Collide);
    for (int i = 0; i < n && _actor; ++i) {
      Cover* c = buffer[i] ? CoverSearch::GetCover(&buffer[i]->gameObject()) : nullptr;
      if (c && !c->IsInFront(_actor->transform().position(), false)) {
        WasTargetLastSeenNearCover = true;
        break;
      }
    }
  }
  // Fed last, so reactions already find WasTargetLastSeenNearCover set for this loss of sight. It
  // decides which investigation timer Update uses.
  Feed(AIEvent::TargetInvisible, false);
}

bool State::isVisible(eng::GameObject* obj, float height) const {
  if (!_actor || !obj) return false;
  // The character counts as seeing itself, so its own death or spawn is not held back by the
  // visibility rules.
  if (obj == &_actor->gameObject()) return true;
  return AIUtil::IsInSight(*_actor, PositionOf(obj) + eng::vec3::up * height, ViewDistance, FieldOfView, 1.0f);
}

void State::updateFriendsAndCloseEnemies() {
  if (!_actor || !_brain) {
    _friendCount = _closeEnemyCount = 0;
    return;
  }
  const Ostrim::AI::Brain& b = *_brain;
  const eng::Vec3 self = _actor->transform().position();
  // Close enemies are needed only for switching to one, which is pointless while the present
  // target is already within the threshold.
  const bool skipEnemies =
      !b.SetVeryCloseTargets || (Target && Distance(PositionOf(Target), self) <= b.SetCloseTargetThreshold);
  const bool wide = !skipEnemies && b.SetCloseTargetThreshold > b.CommunicationDistance;
  const int n = AIUtil::FindActors(self, b.CommunicationDistance, _actor.get());
  // The vectors only grow, and the counts say how much of them is current. With at least `n` slots
  // in each, the writes below cannot run past the end.
  if (static_cast<int>(_friends.size()) < n) _friends.resize(n);
  if (static_cast<int>(_closeEnemies.size()) < n) _closeEnemies.resize(n);
  _friendCount = _closeEnemyCount = 0;
  // The shared buffer is refilled by nested queries; work on a copy.
  std::vector<BaseActor*> found(AIUtil::Actors().begin(), AIUtil::Actors().begin() + n);
  for (BaseActor* a : found) {
    if (!a) continue;
    const float d = Distance(a->transform().position(), self);
    if (a->Side == _actor->Side) {
      if (wide && d > b.CommunicationDistance) continue;
      // An actor of the same side without an AIController cannot be told about targets and is left
      // out.
      if (auto* driver = a->GetComponent<AIController>()) _friends[_friendCount++] = driver;
    } else {
      if (skipEnemies) continue;
      if (!wide && d > b.SetCloseTargetThreshold) continue;
      if (isVisible(&a->gameObject(), 1.0f)) _closeEnemies[_closeEnemyCount++] = a;
    }
  }
}

// Switches to the nearest of the listed enemies unless the present target is already close. The
// list may be some tenths of a second old, but the distances are measured afresh.
void State::checkVeryCloseEnemies() {
  if (!_actor || !_brain) return;
  const eng::Vec3 self = _actor->transform().position();
  if (Target && Distance(PositionOf(Target), self) < _brain->SetCloseTargetThreshold) return;
  BaseActor* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < _closeEnemyCount; ++i) {
    BaseActor* e = _closeEnemies[i].get();
    // An enemy destroyed since the list was made reads as null.
    if (!e) continue;
    const float d = Distance(e->transform().position(), self);
    if (!best || d < bestDistance) {
      best = e;
      bestDistance = d;
    }
  }
  if (best) SetTarget(&best->gameObject());
}

// ---- events

void State::Feed(AIEvent type, bool isHeard) {
  // The short forms all build an EventDesc and pass it on; value slots they do not set stay as a
  // new descriptor has them.
  EventDesc d;
  d.Type = type;
  Feed(d, isHeard);
}
void State::Feed(AIEvent type, const Value& v0, bool isHeard) {
  EventDesc d;
  d.Type = type;
  d.Value0 = v0;
  Feed(d, isHeard);
}
void State::Feed(AIEvent type, const Value& v0, const Value& v1, bool isHeard) {
  EventDesc d;
  d.Type = type;
  d.Value0 = v0;
  d.Value1 = v1;
  Feed(d, isHeard);
}
void State::Feed(AIEvent type, const Value& v0, const Value& v1, const Value& v2, bool isHeard) {
  EventDesc d;
  d.Type = type;
  d.Value0 = v0;
  d.Value1 = v1;
  d.Value2 = v2;
  Feed(d, isHeard);
}
void State::Feed(AIEvent type, const Value& v0, const Value& v1, const Value& v2, const Value& v3, bool isHeard) {
  EventDesc d;
  d.Type = type;
  d.Value0 = v0;
  d.Value1 = v1;
  d.Value2 = v2;
  d.Value3 = v3;
  Feed(d, isHeard);
}

// Works in three stages: visibility rules may hold the event back, then it is queued on the
// layers, then the character's own reactions run. Reactions call Feed again, so the follow-up
// events are queued before the outer call returns.
void State::Feed(const EventDesc& desc, bool isHeard) {
  if (!_brain) return;
  const Ostrim::AI::Brain& b = *_brain;
  eng::GameObject* obj = desc.Value0.SceneObject();
  // Decides whether an event about an object is delivered now. An unseen one is put on `waiting`,
  // from where CheckDeathsAndSpawns feeds it again later; a heard one passes without a sight test.
  // Without an object the event is dropped.
  auto rule = [&](bool onlyVisible, float height, std::vector<eng::Ref<eng::GameObject>>& waiting) {
    if (!obj) return false;
    if (onlyVisible && !isHeard && !isVisible(obj, height)) {
      if (!Holds(waiting, obj)) waiting.emplace_back(obj);
      return false;
    }
    // Delivery by either route, sight or hearing, ends the wait, so the same news is not fed again
    // by a later check.
    EraseRef(waiting, obj);
    return true;
  };
  switch (desc.Type) {
    case AIEvent::Dead:
      if (!rule(b.OnlyVisibleDeath, 1.25f, _deathCheck)) return;
      break;
    case AIEvent::Resurrected:
      // Shares the list with deaths because an entry only says whose condition to look at. An
      // actor that died and rose unseen is later reported as Resurrected, not Dead.
      if (!rule(b.OnlyVisibleResurrection, 1.0f, _deathCheck)) return;
      break;
    case AIEvent::Spawned:
      if (!rule(b.OnlyVisibleSpawn, 1.0f, _spawnCheck)) return;
      break;
    default:
      break;
  }
  // Queued before the reactions below, so a layer finds the cause ahead of its consequences.
  // Layers get their own copy, and one consuming it does not take it from another.
  for (int i = static_cast<int>(Layers.size()) - 1; i >= 0; --i) Layers[i].Add(desc);
  if (OnFeed) OnFeed(desc);

  const eng::Vec3 self = _actor ? _actor->transform().position() : eng::Vec3(0.0f);
  switch (desc.Type) {
    case AIEvent::TargetVisible:
      // A target that turns out to be a corpse is dropped as soon as it is seen, which feeds
      // NoTarget behind TargetVisible.
      if (b.UnsetDeadTargets && TargetActor && !TargetActor->IsAlive()) UnsetTarget();
      break;
    case AIEvent::Search:
      WasSearchTriggered = true;
      break;
    case AIEvent::Investigate:
      WasInvestigationTriggered = true;
      break;
    case AIEvent::GetHit:
      if (b.HandleReceivedHits) {
        eng::GameObject* attacker = desc.Value2.SceneObject();
        BaseActor* a = attacker ? Actors::Get(attacker) : nullptr;
        // An attacker on the character's own side is known and therefore ignored. Only a hit whose
        // attacker is not a known actor leads to a search, towards the position in Value0 and only
        // without a target.
        if (a) {
          if (_actor && a->Side != _actor->Side && b.SetAttackerAsTarget) SetTarget(attacker);
        } else if (b.SearchIfUnknownEnemies && !Target) {
          Feed(AIEvent::Search, desc.Value0, false);
        }
      }
      break;
    case AIEvent::HearEnemySound:
      if (b.ReactToEnemySounds) {
        eng::GameObject* src = desc.Value1.SceneObject();
        // A hit on the character itself or on a friend sounds from the one hit, not from
        // the enemy who caused it, and a death cry from a body: such a source is never
        // taken as target. Nor is anything but a character: a bullet striking a wall
        // sounds from the wall.
        if (BaseActor* sa = src ? Actors::Get(src) : nullptr;
            sa && ((_actor && sa->Side == _actor->Side) || (b.UnsetDeadTargets && !sa->IsAlive())))
          src = nullptr;
        if (!IsTargetVisible) {
          // Without a visible target a living enemy that made the sound becomes the target.
          // Otherwise the sound only redirects a search that was already triggered, so it does not
          // start one.
          if (src && Actors::Get(src)) SetTarget(src);
          else if (WasSearchTriggered) Feed(AIEvent::Search, desc.Value0, false);
        } else if (b.SetVeryCloseTargets && _actor && src && Actors::Get(src) &&
                   (!Target || Distance(PositionOf(Target), self) > b.SetCloseTargetThreshold) &&
                   Distance(PositionOf(src), self) < b.SetCloseTargetThreshold) {
          SetTarget(src);
        }
      }
      break;
    case AIEvent::HearFriendTarget:
      if (b.ReactToFriendTargets) {
        // The slots are those SpreadTargetToFriends fills: target, position, whether the sender
        // sees it, and the sender.
        eng::GameObject* t = desc.Value0.SceneObject();
        const eng::Vec3 p = desc.Value1.Vector3();
        if (!Target) {
          if (b.SetFriendTargetIfNone) SetTargetAt(t, p);
        } else if (!IsTargetVisible) {
          if (Target.get() != t) {
            if (b.SetNewFriendTargetIfOwnInvisible) SetTargetAt(t, p);
          } else if (desc.Value2.Bool() && b.UpdateFriendTargetIfSameAndVisible) {
            SetTargetPosition(p);
          }
        }
      }
      break;
    default:
      break;
  }

  // Adds a follow-up event that says whose event it was: the character's own, without a value, or
  // a friend's or enemy's, carrying the object. Objects that are not actors add nothing.
  auto specific = [&](bool on, AIEvent self_, AIEvent friend_, AIEvent enemy) {
    if (!on || !obj || !_actor) return;
    if (obj == &_actor->gameObject()) {
      Feed(self_, false);
    } else if (BaseActor* a = Actors::Get(obj)) {
      Feed(a->Side == _actor->Side ? friend_ : enemy, desc.Value0, false);
    }
  };
  switch (desc.Type) {
    case AIEvent::Dead:
      // Tested before TargetDead is fed. That event may clear Target, and the death of the
      // character's own target would then look like a body found without one.
      if (!Target && b.SearchIfFindDeathWithNoTarget && obj) Feed(AIEvent::Search, Value(PositionOf(obj)), false);
      if (obj && obj == Target.get()) Feed(AIEvent::TargetDead, false);
      specific(b.GenerateSpecificDeathEvents, AIEvent::SelfDead, AIEvent::FriendDead, AIEvent::EnemyDead);
      break;
    case AIEvent::TargetDead:
      if (b.UnsetDeadTargets) UnsetTarget();
      break;
    case AIEvent::Resurrected:
      specific(b.GenerateSpecificResurrectionEvents, AIEvent::SelfResurrected, AIEvent::FriendResurrected,
               AIEvent::EnemyResurrected);
      break;
    case AIEvent::Spawned:
      specific(b.GenerateSpecificSpawnEvents, AIEvent::SelfSpawned, AIEvent::FriendSpawned, AIEvent::EnemySpawned);
      break;
    default:
      break;
  }
}

// One alert can give two events: a death is passed as heard, which skips the sight rule, and an
// alert from another side is also heard as an enemy sound at its position.
void State::Feed(const GeneratedAlert& alert) {
  BaseActor* actor = alert.Actor.get();
  if (alert.Type == AlertType::Death && actor) Feed(AIEvent::Dead, Value(&actor->gameObject()), true);
  if (actor && _actor && actor->Side != _actor->Side)
    Feed(AIEvent::HearEnemySound, Value(alert.Position), Value(alert.Object.get()), true);
}

void State::CheckDeathsAndSpawns() {
  _checkRemove.clear();
  // Feeding changes the lists; walk what waited when the check began.
  const std::vector<eng::Ref<eng::GameObject>> deaths = _deathCheck;
  for (const auto& ref : deaths) {
    eng::GameObject* obj = ref.get();
    if (!obj) {
      _checkRemove.push_back(ref);
      continue;
    }
    // Still out of sight: the entry stays and is looked at again in the next check.
    if (!isVisible(obj, 1.0f)) continue;
    if (BaseActor* a = Actors::Get(obj)) {
      // The fed event leaves the list when delivered; one held back again (seen at 1.0 but
      // not at 1.25) keeps its entry for a later check.
      Feed(a->IsAlive() ? AIEvent::Resurrected : AIEvent::Dead, Value(obj), false);
    } else {
      // Objects that are not registered as actors can give no event, so they are dropped instead
      // of being tested for ever.
      _checkRemove.push_back(ref);
    }
  }
  // Removal waits until the walk is over. Entries whose object is gone pass null to EraseRef,
  // which takes out one emptied entry for each.
  for (const auto& r : _checkRemove) EraseRef(_deathCheck, r.get());
  _checkRemove.clear();
  const std::vector<eng::Ref<eng::GameObject>> spawns = _spawnCheck;
  // The same procedure as for deaths, except that being alive does not matter: a visible actor is
  // reported as spawned.
  for (const auto& ref : spawns) {
    eng::GameObject* obj = ref.get();
    if (!obj) {
      _checkRemove.push_back(ref);
      continue;
    }
    if (!isVisible(obj, 1.0f)) continue;
    if (Actors::Get(obj)) Feed(AIEvent::Spawned, Value(obj), false);
    else _checkRemove.push_back(ref);
  }
  for (const auto& r : _checkRemove) EraseRef(_spawnCheck, r.get());
  // Entries of destroyed objects read empty; drop them too.
  std::erase_if(_deathCheck, [](const eng::Ref<eng::GameObject>& r) { return !r; });
  std::erase_if(_spawnCheck, [](const eng::Ref<eng::GameObject>& r) { return !r; });
  _checkRemove.clear();
}

// Answers whether some friend knows of the target afterwards, either told now or already seeing
// it.
bool State::SpreadTargetToFriends(float /*distance*/) {
  if (!Target) return false;
  EventDesc d;
  d.Type = AIEvent::HearFriendTarget;
  d.Value0 = Value(Target.get());
  d.Value1 = Value(TargetPosition);
  d.Value2 = Value(IsTargetVisible);
  d.Value3 = Value(Object());
  bool told = false;
  // A friend's reaction may rescan its own friends, never ours; still, copy the list.
  const std::vector<eng::Ref<AIController>> friends(_friends.begin(), _friends.begin() + _friendCount);
  for (const auto& ref : friends) {
    AIController* f = ref.get();
    if (!f) continue;
    eng::GameObject* fo = &f->gameObject();
    if (fo == TargetSenderLastFrame.get() || fo == TargetSenderThisFrame.get()) continue;
    State& fs = *f->State;
    // A friend that sees the same target needs no message but counts as told. This also ends the
    // exchange when friends pass the news back to one that sees the target.
    if (fs.Target.get() == Target.get() && fs.IsTargetVisible) {
      told = true;
      continue;
    }
    // Runs the friend's reactions at once, inside this call, including passing the target on to
    // its own friends.
    fs.Feed(d, false);
    told = true;
  }
  // The timer is left running, so Update tries again next frame instead of waiting out another
  // delay.
  if (!told) return false;
  if (_actor) TargetSenderThisFrame = &_actor->gameObject();
  TargetSendTimer = 0;
  return true;
}

// ---- transitions

bool State::updateSpecificLayer(int layer, int32_t parentId) {
  bool result = false;
  // Follows a chain of transitions within one frame. Any is tested at the start of a pass, then up
  // to 99 more steps run without it. A further pass needs an Any transition in this one and events
  // still queued; the bounds stop graphs that circle without end.
  for (int pass = 0; pass < kMaxPassesPerFrame; ++pass) {
    bool hadAny = false;
    if (updateSpecificLayer(layer, parentId, true, hadAny)) {
      result = true;
      for (int steps = 1; steps < 100 && updateSpecificLayer(layer, parentId, false, hadAny); ++steps) {
      }
    }
    if (!hadAny || Layers[layer].CurrentEvents.empty()) break;
  }
  return result;
}

bool State::updateSpecificLayer(int layer, int32_t parentId, bool updateAny, bool& hadAny) {
  Ostrim::AI::Brain& b = *_brain;
  const Layer* bl = b.GetLayer(layer);
  if (!bl || layer >= static_cast<int>(Layers.size())) return false;
  const ActionNode* parent = b.GetAction(parentId);
  const TriggeredNode* any;
  const EntryNode* entry;
  bool atEntry;
  if (parent) {
    any = &parent->Any;
    entry = &parent->Entry;
    // A super action that has just been entered is itself the current node; once its entry has led
    // to an inner node this is false. At the top level IsEntry marks the same moment.
    atEntry = Layers[layer].CurrentNode == parentId;
  } else {
    any = &bl->Any;
    entry = &bl->Entry;
    atEntry = Layers[layer].CurrentNode < 1 && Layers[layer].IsEntry;
  }
  bool anyFired = false;
  // Tested ahead of the entry and of the node's own triggers, so Any wins when several conditions
  // hold. `hadAny` is set even if this step later answers false.
  if (updateAny && evaluateTriggers(layer, parent, any->Triggers)) {
    hadAny = true;
    anyFired = true;
  }
  // Init is the fallback and is taken only when neither Any nor an entry trigger fired.
  if (!anyFired && atEntry && !evaluateTriggers(layer, parent, entry->Triggers))
    Trigger(layer, static_cast<const ActionNode*>(nullptr), entry->Init);

  // Read again because the triggers above may have moved the layer. The loop then climbs to the
  // node directly under `parentId`: with node 7 inside super action 3 at the top level, stepping
  // level 0 turns 7 into 3.
  int32_t id = Layers[layer].CurrentNode;
  ActionNode* source = b.GetAction(id);
  for (size_t guard = 0; source && source->Parent != parentId; ++guard) {
    if (guard > b.Actions.size()) return false;
    id = source->Parent;
    source = b.GetAction(id);
  }
  // Nothing on this level is running, for example when the current node is the super action itself
  // and its entry led nowhere.
  if (!source) return false;
  // The node's own transitions come before its update, so a node that is left this way does not
  // run in this step.
  if (evaluateTriggers(layer, parent, source->Triggers)) return true;
  source->EditorDebugValue = 1;

  NodeState record;
  AIResult result;
  if (auto it = Layers[layer].ActionStates.find(id); it != Layers[layer].ActionStates.end()) {
    record = it->second;
    record.Duration += eng::Time::deltaTime();
    // A finished action is not updated again but keeps reporting Finish, so its success trigger is
    // tried in later frames too.
    result.Type = record.HasFinished ? AIResultType::Finish : AIResultType::Nothing;
  }
  if (!record.HasFinished) {
    result = source->Update(*this, layer, id, record);
    if (result.Type == AIResultType::Finish) {
      record.HasFinished = true;
    } else if (result.Type == AIResultType::Hold) {
      record.IsHolding = true;
      record.Hold = result.Time;
    }
  }
  // Stored before the result triggers are tried. They may move the layer elsewhere, and writing
  // the record after that could bring back the state of a node already left.
  Layers[layer].SetState(id, record);

  switch (result.Type) {
    case AIResultType::Success:
    case AIResultType::Finish:
      if (resultTrigger(layer, source, source->SuccessTrigger, result.Values)) return true;
      // Reached only if success led nowhere. Clearing HasFinished lets the action be updated again
      // in the next step instead of resting as finished.
      if (result.CanHold) {
        record.IsHolding = true;
        record.HasFinished = false;
        record.Hold = result.Time;
        Layers[layer].SetState(id, record);
      }
      break;
    case AIResultType::Failure:
      if (resultTrigger(layer, source, source->FailureTrigger, result.Values)) return true;
      break;
    case AIResultType::TimeOut:
      if (resultTrigger(layer, source, source->TimeOutTrigger, result.Values)) return true;
      break;
    // The action set off a transition itself, so this counts as one and the caller goes on
    // stepping.
    case AIResultType::Triggered:
      return true;
    default:
      break;
  }
  // Comes last, so a result in the same step has precedence over the limit. TimeLimit can refer to
  // a variable and is resolved first. With a limit of 1 and steps of 0.25 it is reached when
  // Duration has grown four times.
  if (source->HasLimitedTime && record.Duration >= Dereference(source->TimeLimit).Float())
    return resultTrigger(layer, source, source->TimeOutTrigger, result.Values);
  return false;
}

bool State::evaluateTriggers(int layer, const ActionNode* parent, const std::vector<int32_t>& triggers) {
  for (int32_t tid : triggers) {
    const NodeTrigger* t = _brain->GetNodeTrigger(tid);
    // A transition without a target is passed over before its event is looked up, so it cannot use
    // up an event that a later trigger waits for.
    if (!t || t->Target == 0) continue;
    EventDesc desc;
    switch (t->Type) {
      case NodeTriggerType::Event:
      case NodeTriggerType::Custom: {
        const bool found = t->Type == NodeTriggerType::Event ? searchForEvent(layer, desc, t->Event, 0)
                                                             : searchForEvent(layer, desc, AIEvent::Trigger, t->ID);
        if (!found) break;
        // Written before Trigger because the saves evaluated there may read these parameters. An
        // event carries four values, so further parameters keep what they had.
        for (size_t j = 0; j < std::min<size_t>(t->Values.size(), 4); ++j) Values[t->Values[j]] = desc.Get(int(j));
        Trigger(layer, parent, t);
        return true;
      }
      case NodeTriggerType::Expression:
        // The condition can be authored to fire on false: with ExpressionValue false the
        // transition is taken when the expression reads false.
        if (Dereference(t->Expression).Bool() == t->ExpressionValue) {
          Trigger(layer, parent, t);
          return true;
        }
        break;
      case NodeTriggerType::Basic:
        break;
    }
  }
  return false;
}

// Takes the oldest matching event out of the queue, so one event sets off one transition in a
// layer.
bool State::searchForEvent(int layer, EventDesc& desc, AIEvent type, int32_t id) {
  std::vector<EventDesc>& events = Layers[layer].CurrentEvents;
  const Ostrim::AI::Trigger* custom = id != 0 ? _brain->GetTrigger(id) : nullptr;
  for (auto it = events.begin(); it != events.end(); ++it) {
    if (it->Type != type) continue;
    // Id 0 accepts the first event of the kind. A custom trigger matches by id, or by name if the
    // event was fed without an id.
    if (id == 0 || it->ID == id || (it->ID == 0 && custom && it->Name == custom->Name)) {
      // Erasing invalidates the iterator, so the event is moved out first and the method returns
      // straight after.
      desc = std::move(*it);
      events.erase(it);
      return true;
    }
  }
  return false;
}

// Takes a transition. A node id as target moves the layer; Exit or Fail continues with the success
// or failure trigger of the enclosing super action. If a node inside super action 3 leads to Exit
// and the success trigger of 3 leads to 9, the layer goes to 9.
bool State::Trigger(int layer, const ActionNode* parent, const NodeTrigger* trigger) {
  // Each round leaves one enclosing super action, so the chain ends; the bound guards edits.
  for (size_t guard = 0; trigger && trigger->Target != 0 && guard <= _brain->Actions.size() + 1; ++guard) {
    // The saves of each transition in the chain run before its target is followed, so they are
    // evaluated even if the chain then ends without a move.
    const std::vector<int32_t> saves = trigger->Saves;
    for (int32_t s : saves) EvaluateSave(s);
    const int32_t target = trigger->Target;
    if (target > 0) {
      Go(layer, target);
      return true;
    }
    if (target != ExitID && target != FailID) return false;
    if (!parent) return false;
    NodeTrigger* next = _brain->GetNodeTrigger(target == ExitID ? parent->SuccessTrigger : parent->FailureTrigger);
    if (!next || next->Target == 0) return false;
    const_cast<NodeTrigger*>(trigger)->EditorDebugValue = 1;
    next->EditorDebugValue = 1;
    trigger = next;
    parent = ParentOf(parent);
  }
  return false;
}

// Starts from the node that owns the trigger. Without a source there is no enclosing super action,
// and an Exit or Fail target then answers false.
bool State::Trigger(int layer, const ActionNode* source, int32_t id) {
  return Trigger(layer, source ? ParentOf(source) : nullptr, _brain->GetNodeTrigger(id));
}

bool State::Trigger(int layer, int32_t id) { return Trigger(layer, _brain->GetNodeTrigger(id)); }

// Takes the layer's current node as the place the transition leaves from, so an Exit target
// applies to the super action around that node.
bool State::Trigger(int layer, const NodeTrigger* trigger) {
  const ActionNode* current = _brain->GetAction(GetCurrentNode(layer));
  return Trigger(layer, ParentOf(current), trigger);
}

bool State::resultTrigger(int layer, const ActionNode* source, int32_t id, const std::shared_ptr<ValueArray>& values) {
  const NodeTrigger* t = _brain->GetNodeTrigger(id);
  if (!t) return false;
  // The shorter list decides how many values are passed. References are resolved now, so the
  // parameters hold the results as they are at this moment.
  if (values)
    for (size_t i = 0; i < std::min(values->size(), t->Values.size()); ++i)
      Values[t->Values[i]] = Dereference((*values)[i]);
  if (!source) return false;
  if (!Trigger(layer, ParentOf(source), t)) return false;
  // Called after the move, so a listener finds the layer in its new node.
  if (OnResult) OnResult(*source, *t);
  return true;
}

void State::Go(int layer, int32_t id) {
  // Escape of the old node can itself ask for a move. Only the destination is changed then, and
  // the outer call enters it once Escape returns, so a node passed over in this way is not
  // entered.
  if (_isAlreadyMovingToANode) {
    Layers[layer].CurrentNode = id;
    return;
  }
  // Evaluated while the old node is still current, so the saves read the state that is being left.
  EvaluateGlobalSaves(layer);
  const int32_t old = Layers[layer].CurrentNode;
  Layers[layer].CurrentNode = id;
  Layers[layer].IsEntry = id == 0 && Layers[layer].IsEntry;
  if (old > 0) {
    const ActionNode* next = _brain->GetAction(id);
    // Going to a direct child keeps the super action running: from 3 to node 7 with Parent 3,
    // Escape is not called on 3.
    if (!next || next->Parent != old) {
      if (const ActionNode* o = _brain->GetAction(old)) {
        _isAlreadyMovingToANode = true;
        o->Escape(*this, layer, old);
        _isAlreadyMovingToANode = false;
      }
    }
  }
  // Read back instead of using `id`, since Escape may have redirected the move.
  const int32_t current = Layers[layer].CurrentNode;
  if (const ActionNode* n = _brain->GetAction(current)) n->Enter(*this, layer, current);
}

// The result is discarded; a save expression is evaluated for what it stores.
void State::EvaluateSave(int32_t id) {
  if (const ExpressionNode* e = _brain ? _brain->GetExpression(id) : nullptr) e->Evaluate(id, *this);
}

void State::EvaluateGlobalSaves(int layer) {
  const Layer* l = _brain ? _brain->GetLayer(layer) : nullptr;
  if (!l) return;
  for (int32_t id : l->GlobalSaves) EvaluateSave(id);
}

// ---- values

Value State::Dereference(const Value& value) { return value.ID == 0 ? value : Evaluate(value.ID); }

Value State::Evaluate(int32_t id) {
  // Negative ids name built-in values, so -id is the number GetBuiltin expects. Positive ids are
  // tried as an expression, then as a value written at run time, then as a variable with its
  // initial value.
  if (id < 0) return GetBuiltin(-id);
  if (!_brain) return Value();
  if (const ExpressionNode* e = _brain->GetExpression(id)) {
    // Expressions that refer to each other in a cycle would recurse without end.
    if (_resolveDepth >= kMaxResolveDepth) return Value();
    ++_resolveDepth;
    // An expression may answer with a reference, so its result is resolved too. The depth counter
    // covers this nested call.
    Value v = Dereference(e->Evaluate(id, *this));
    --_resolveDepth;
    return v;
  }
  if (auto it = Values.find(id); it != Values.end()) return it->second;
  if (const Variable* v = _brain->GetVariable(id)) return v->Value;
  return Value();
}

// Reads only what was written at run time. Unlike Evaluate it does not fall back to a variable's
// initial value.
Value State::GetValue(int32_t id) const {
  auto it = Values.find(id);
  return it == Values.end() ? Value() : it->second;
}

std::shared_ptr<ValueArray> State::GetArray(int32_t id, int reserved) {
  reserved = std::max(reserved, 0);
  auto& slot = Arrays[id];
  // Arrays are reused between calls and grow by replacement: a holder of the old one keeps it, and
  // its elements are not copied over. Asking for 3 when 5 are held answers the array of 5, so its
  // size is not the count in use.
  if (!slot || static_cast<int>(slot->size()) < reserved) slot = std::make_shared<ValueArray>(reserved);
  return slot;
}

// Has to agree with the kinds GetBuiltin produces; a built-in added to one needs an entry in the
// other.
ValueType State::GetBuiltinValueType(int id) {
  switch (static_cast<BuiltinValue>(id)) {
    case BuiltinValue::Self:
    case BuiltinValue::Target:
      return ValueType::SceneObject;
    case BuiltinValue::SelfPosition:
    case BuiltinValue::TargetPosition:
    case BuiltinValue::AimTarget:
      return ValueType::Vector3;
    case BuiltinValue::AliveTime:
    case BuiltinValue::ViewDistance:
    case BuiltinValue::FieldOfView:
    case BuiltinValue::TargetInvisibleTime:
    case BuiltinValue::TargetVisibleTime:
    case BuiltinValue::HealthFraction:
    case BuiltinValue::TotalBulletsLeft:
    case BuiltinValue::LoadedBulletsLeft:
      return ValueType::Float;
    case BuiltinValue::IsTargetVisible:
    case BuiltinValue::HasTarget:
    case BuiltinValue::HasNoTarget:
    case BuiltinValue::IsArmed:
    case BuiltinValue::IsAlive:
    case BuiltinValue::HasMelee:
    case BuiltinValue::IsInCover:
      return ValueType::Boolean;
    case BuiltinValue::EquipppedWeaponType:
      return ValueType::Weapon;
    default:
      return ValueType::Unknown;
  }
}

Value State::GetBuiltin(int id) {
  Ostrim::Actor* a = _actor.get();
  switch (static_cast<BuiltinValue>(id)) {
    case BuiltinValue::Self: return Value(Object());
    case BuiltinValue::SelfPosition: return Value(a ? a->transform().position() : eng::Vec3(0.0f));
    case BuiltinValue::AliveTime: return Value(_timeAlive);
    case BuiltinValue::ViewDistance: return Value(ViewDistance);
    case BuiltinValue::FieldOfView: return Value(FieldOfView);
    case BuiltinValue::Target: return Value(Target.get());
    case BuiltinValue::TargetPosition: return Value(TargetPosition);
    case BuiltinValue::AimTarget: {
      eng::Vec3 p = TargetPosition;
      // For a target lost in the open, the aim moves 4 units along the character's own facing
      // instead of resting on the last known spot.
      if (!IsTargetVisible && !WasTargetLastSeenNearCover && a) p += a->transform().forward() * 4.0f;
      if (BaseActor* t = TargetActor.get(); t && Target) {
        // The share of the target's height to aim at. For a top 1.8 above its position this is
        // 1.35 with a gun and 0.9 without.
        float k = 0.75f;
        if (a && !a->Weapon().Gun()) k = 0.5f;
        if (Cover* c = t->GetCover()) {
          // From in front of the cover the target's present top is used, otherwise its standing
          // top.
          p += k * (a && c->IsInFront(a->transform().position(), false) ? t->RelativeTopPosition()
                                                                         : t->RelativeStandingTopPosition());
        } else {
          p += k * t->RelativeTopPosition();
        }
      } else {
        p += eng::vec3::up * 1.5f;
      }
      return Value(p);
    }
    case BuiltinValue::IsTargetVisible: return Value(Target && IsTargetVisible);
    case BuiltinValue::HasTarget: return Value(static_cast<bool>(Target));
    case BuiltinValue::HasNoTarget: return Value(!Target);
    case BuiltinValue::TargetInvisibleTime: return Value(TargetInvisibleTime);
    case BuiltinValue::TargetVisibleTime: return Value(TargetVisibleTime);
    case BuiltinValue::HealthFraction: return Value(a ? a->HealthFraction() : 0.0f);
    case BuiltinValue::IsArmed: return Value(a && a->IsEquipped());
    case BuiltinValue::EquipppedWeaponType: {
      BaseGun* g = a ? a->Weapon().Gun() : nullptr;
      // Without a gun, or without an actor, the kind reads as Fist, so comparisons still have a
      // valid value.
      return Value(g ? g->Type : WeaponType::Fist);
    }
    case BuiltinValue::TotalBulletsLeft: {
      BaseGun* g = a ? a->Weapon().Gun() : nullptr;
      return Value(g ? static_cast<float>(g->TotalBulletsLeft()) : 0.0f);
    }
    case BuiltinValue::LoadedBulletsLeft: {
      BaseGun* g = a ? a->Weapon().Gun() : nullptr;
      return Value(g ? static_cast<float>(g->LoadedBulletsLeft) : 0.0f);
    }
    case BuiltinValue::IsAlive: return Value(a && a->IsAlive());
    case BuiltinValue::HasMelee: return Value(a && a->Weapon().HasMelee());
    case BuiltinValue::IsInCover: return Value(a && a->GetCover() != nullptr);
    default: return Value();
  }
}

eng::Vec3 State::GetPosition(const Value& value) {
  const Value v = Dereference(value);
  if (v.Type == ValueType::SceneObject) {
    if (eng::GameObject* o = v.SceneObject()) return PositionOf(o);
    // A missing object gives the character's own position, so moving there means staying put and
    // the direction to it becomes zero.
    return _actor ? _actor->transform().position() : eng::Vec3(0.0f);
  }
  return v.Vector;
}

eng::Vec3 State::GetDirection(const Value& value) {
  const Value v = Dereference(value);
  if (v.Type == ValueType::SceneObject)
    return Normalise(GetPosition(value) - (_actor ? _actor->transform().position() : eng::Vec3(0.0f)));
  if (v.Type == ValueType::RelativeDirection) {
    const eng::Vec3 f = _actor ? _actor->transform().forward() : eng::vec3::forward;
    eng::Vec3 out;
    // The answer can be ignored because `out` is set to forward even for an unknown number.
    Relative(v.Int(), f, out);
    return out;
  }
  // A plain vector is taken as a direction already and is not normalised; GetFacing treats a
  // Vector3 as a position instead.
  return v.Vector;
}

// On failure `result` is zero. Positions and objects need an actor to look from, while relative
// directions and facings turn the `forward` passed in, which need not be the actor's own.
bool State::GetFacing(const Value& value, const eng::Vec3& forward, eng::Vec3& result) {
  result = eng::Vec3(0.0f);
  const Value v = Dereference(value);
  switch (v.Type) {
    case ValueType::Vector3:
      if (!_actor) return false;
      result = Normalise(v.Vector - _actor->transform().position());
      return true;
    case ValueType::SceneObject:
      if (!_actor) return false;
      result = Normalise(GetPosition(value) - _actor->transform().position());
      return true;
    case ValueType::RelativeDirection:
      if (!Relative(v.Int(), forward, result)) {
        result = eng::Vec3(0.0f);
        return false;
      }
      return true;
    case ValueType::Facing:
      switch (v.Int()) {
        case 1: result = forward; return true;
        case 2: result = -forward; return true;
        // A quarter turn about the vertical axis that keeps the height: forward (0, 0, 1) becomes
        // (1, 0, 0) here and (-1, 0, 0) in the next case.
        case 3: result = {forward.z, forward.y, -forward.x}; return true;
        case 4: result = {-forward.z, forward.y, forward.x}; return true;
        default: return false;
      }
    default:
      return false;
  }
}

}  // namespace Ostrim::AI
