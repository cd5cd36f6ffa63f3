/*
 * Each action checks for an actor, builds a Collector at its position, passes it the candidates
 * that survive the filters and returns what it gathered. The detecting actions limit themselves to
 * the view distance and require sight; the querying ones use a plain distance. Results held in
 * shared buffers are copied out before they are worked through. The values a Collector returns are
 * positional, so their order has to match the parameters registered at the end.
 */
#include "ai_graph/actions/sensing.h"

#include <vector>

#include "ai_graph/actions/action_util.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/grenade_path.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "characters/weapons/weapons.h"
#include "engine/physics/physics.h"

namespace Ostrim::AI {

namespace {

// The common collection: the set on the node's scratch array, the closest (ties keep the
// earlier one) and the running sum of positions.
struct Collector {
  eng::Vec3 self;
  // Null when the caller wants only the closest object; Take then just counts.
  std::shared_ptr<ValueArray> array;
  int count = 0;
  eng::GameObject* closest = nullptr;
  float closestDistance = 0;
  eng::Vec3 sum{0.0f};

  // Dereferences the actor, so callers must rule out null first. The scratch array is looked up by
  // the layer's current node.
  Collector(State& state, int layer, bool withArray) : self(ActionUtil::PositionOf(*state.Actor())) {
    if (withArray) array = state.GetArray(state.Layers[layer].CurrentNode, 8);
  }
  // With an array, Value::Add advances count itself, which is why only the other branch increments
  // it.
  void Take(eng::GameObject& obj) {
    const eng::Vec3 p = obj.transform().position();
    if (array) Value::Add(array, count, Value(&obj));
    else ++count;
    sum += p;
    const float d = glm::distance(self, p);
    if (!closest || d < closestDistance) {
      closest = &obj;
      closestDistance = d;
    }
  }
  // An empty collection leaves before the division by count. Otherwise the order is array,
  // closest, average: objects at x 2 and x 6 give an average x of 4.
  AIResult Result() const {
    if (count == 0) return AIResult::Failure();
    auto out = std::make_shared<ValueArray>();
    out->reserve(3);
    out->push_back(Value(array, count, ValueType::SceneObject));
    out->push_back(Value(closest));
    out->push_back(Value(sum / static_cast<float>(count)));
    return AIResult::Success(std::move(out));
  }
  // Reports only the closest object and never touches the array, so it suits a Collector built
  // without one.
  AIResult Single() const {
    if (count == 0) return AIResult::Failure();
    return AIResult::Success(std::make_shared<ValueArray>(1, Value(closest)));
  }
};

// The actors found within `radius` that pass the team test (and, with a sight range, sight).
void CollectActors(State& state, Collector& c, float radius, ActorTeam team, bool includeDead, float sightRange,
                   float ignoreDistance) {
  // Only the first found entries of the shared actor list belong to this query. The actor itself
  // is passed as the one to leave out.
  Ostrim::Actor* self = state.Actor();
  const int found = includeDead ? AIUtil::FindActorsIncludingDead(c.self, radius, self)
                                : AIUtil::FindActors(c.self, radius, self);
  // Read out completely first: the sight test may run queries of its own.
  std::vector<BaseActor*> actors(AIUtil::Actors().begin(), AIUtil::Actors().begin() + found);
  for (BaseActor* a : actors) {
    // The null test must stay first, as the team and sight tests both use the actor.
    if (!a || !AIUtil::CompareTeams(self, a, team)) continue;
    // A sightRange of 0 switches the sight test off. Sight is judged at TopPosition, whereas Take
    // measures distance and average from the object's transform.
    if (sightRange > 0 && !AIUtil::IsInSight(*self, a->TopPosition(), sightRange, state.FieldOfView, ignoreDistance))
      continue;
    c.Take(a->gameObject());
  }
}

// Shared by both actor detections; withArray decides between the full set and the single closest.
// The view distance, adjusted for alertness, serves as search radius and sight range alike.
AIResult Detect(State& state, int layer, bool withArray, const Value& team, const Value& alerted,
                const Value& includeDead, const Value& ignore) {
  Ostrim::Actor* self = state.Actor();
  if (!self) return AIResult::Failure();
  const float r = self->GetViewDistance(state.ViewDistance, state.Dereference(alerted).Bool());
  Collector c(state, layer, withArray);
  CollectActors(state, c, r, state.Dereference(team).Team(), state.Dereference(includeDead).Bool(), r,
                state.Dereference(ignore).Float());
  return withArray ? c.Result() : c.Single();
}

}  // namespace

AIResult DetectActors::Update(State& state, int layer, ActionState& /*values*/) {
  return Detect(state, layer, true, Team, IsAlerted, IncludeDead, ObstacleIgnoreDistance);
}

// Differs from DetectActors only in the false flag, so no scratch array is requested and the
// result has one element.
AIResult DetectSingleActor::Update(State& state, int layer, ActionState& /*values*/) {
  return Detect(state, layer, false, Team, IsAlerted, IncludeDead, ObstacleIgnoreDistance);
}

// Walks the whole grenade list, since grenades are not found by a radius query; the sight test
// with range r is what limits the distance.
AIResult DetectGrenades::Update(State& state, int layer, ActionState& /*values*/) {
  Ostrim::Actor* self = state.Actor();
  if (!self) return AIResult::Failure();
  const float r = self->GetViewDistance(state.ViewDistance, state.Dereference(IsAlerted).Bool());
  const bool threatening = state.Dereference(OnlyThreatening).Bool();
  const float threshold = state.Dereference(TimeThreshold).Float();
  const float ignore = state.Dereference(ObstacleIgnoreDistance).Float();
  Collector c(state, layer, true);
  for (int i = 0; i < GrenadeList::Count(); ++i) {
    Grenade* g = GrenadeList::Get(i);
    // Keeps activated grenades with no more than the threshold left: at the default of 2 seconds,
    // one with 2.0 left is kept and one with 2.5 is skipped.
    if (!g || !g->IsActivated() || g->SecondsLeft() > threshold) continue;
    const eng::Vec3 p = g->transform().position();
    // A threat is a grenade whose own explosion radius reaches the actor. With radius 5, one at
    // distance 6 is skipped and one at exactly 5 stays.
    if (threatening && glm::distance(c.self, p) > g->ExplosionRadius) continue;
    if (!AIUtil::IsInSight(*self, p, r, state.FieldOfView, ignore)) continue;
    c.Take(g->gameObject());
  }
  return c.Result();
}

// The two zeros turn off sight and its ignore distance, so view distance, alertness and obstacles
// play no part.
AIResult QueryActors::Update(State& state, int layer, ActionState& /*values*/) {
  if (!state.Actor()) return AIResult::Failure();
  Collector c(state, layer, true);
  CollectActors(state, c, state.Dereference(Distance).Float(), state.Dereference(Team).Team(),
                state.Dereference(IncludeDead).Bool(), 0, 0);
  return c.Result();
}

AIResult QueryCovers::Update(State& state, int layer, ActionState& /*values*/) {
  if (!state.Actor()) return AIResult::Failure();
  Collector c(state, layer, true);
  std::span<eng::Collider*> buffer = Util::Colliders();
  // Collide asks for trigger colliders as well, so a cover whose collider is a trigger can still
  // be found.
  const int n = eng::Physics::OverlapSphereNonAlloc(c.self, state.Dereference(Distance).Float(), buffer,
                                            Layers::Mask(Layers::Cover), eng::QueryTriggerInteraction::Collide);
  // Read out completely first: the cover lookup may not touch the buffer, but others share it.
  std::vector<eng::Collider*> found(buffer.begin(), buffer.begin() + n);
  for (eng::Collider* col : found) {
    if (!col) continue;
    eng::GameObject& obj = col->gameObject();
    // The layer alone is not enough: an object is taken only if the cover lookup recognises it.
    // What goes into the set is the collider's object, not the cover.
    if (CoverSearch::GetCover(&obj)) c.Take(obj);
  }
  return c.Result();
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

namespace {
// Mirrors the three values of Collector::Result in order and type; only the first is marked as an
// array. The caller names that first entry, which is All for detections and Array for queries.
std::vector<ResultParameter> Found(const char* all) {
  return {{all, ValueType::SceneObject, true},
          {"Closest", ValueType::SceneObject, false},
          {"Average Position", ValueType::Vector3, false}};
}
}  // namespace

OSTRIM_AI_CLASS(DetectActors, Action) {
  return Marks().Folder("Detect").Success("Found", Found("All")).Failure("None").AllowMove().AllowAim().AllowFire().AllowCrouch();
}
// Has a parameter list of its own because Collector::Single returns one object with neither array
// nor average.
OSTRIM_AI_CLASS(DetectSingleActor, Action) {
  return Marks()
      .Folder("Detect")
      .Success("Found", {{"Object", ValueType::SceneObject, false}})
      .Failure("None")
      .AllowMove()
      .AllowAim()
      .AllowFire()
      .AllowCrouch();
}
OSTRIM_AI_CLASS(DetectGrenades, Action) {
  return Marks().Folder("Detect").Success("Found", Found("All")).Failure("None").AllowMove().AllowAim().AllowFire().AllowCrouch();
}
OSTRIM_AI_CLASS(QueryActors, Action) {
  return Marks().Folder("Query").Success("Found", Found("Array")).Failure("None").AllowMove().AllowAim().AllowFire().AllowCrouch();
}
OSTRIM_AI_CLASS(QueryCovers, Action) {
  return Marks().Folder("Query").Success("Found", Found("Array")).Failure("None").AllowMove().AllowAim().AllowFire().AllowCrouch();
}
