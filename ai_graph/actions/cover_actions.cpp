/*
 * Searches the colliders around an actor for a cover to use, and moves the actor into or out of
 * one. The finders share one search loop and differ in the test they pass to it: the plain one
 * accepts whatever the loop offers, the enemy-aware ones add distance bands, a protection test and
 * a path test. The object a finder returns can be fed to the taking action, which steers to the
 * cover frame by frame and keeps its timer in the ActionState. The search itself is finished
 * within a single call.
 */
#include "ai_graph/actions/cover_actions.h"

#include "ai_graph/actions/action_util.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace Ostrim::AI {

using namespace ActionUtil;

namespace {

// The nearest of the covers within `radius` of the actor that offer it a free standing point
// and pass `accept(cover, point, distance)`; the first of equal ones, in the order the
// overlap of the shared collider buffer returned them. "Found" with its object and point, or
// "Failed".
template <class Accept>
AIResult FindNearest(Actor& actor, float radius, float taken, Accept accept) {
  const eng::Vec3 p = PositionOf(actor);
  // Only the first n entries of the shared buffer belong to this query. Another query into the
  // same buffer from inside the loop would replace entries still to be visited, so accept must not
  // make one.
  const int n = eng::Physics::OverlapSphereNonAlloc(p, radius, Util::Colliders(), Layers::Mask(Layers::Cover),
                                                    eng::QueryTriggerInteraction::Collide);
  auto colliders = Util::Colliders();
  eng::Collider* best = nullptr;
  eng::Vec3 bestPoint(0.0f);
  float bestDistance = 0;
  for (int i = 0; i < n; ++i) {
    eng::Collider* c = colliders[static_cast<size_t>(i)];
    Ostrim::Cover* cover = c ? CoverSearch::GetCover(&c->gameObject()) : nullptr;
    if (!cover) continue;
    eng::Vec3 point;
    if (!AICoverUtil::Consider(cover, point, p, radius, taken, &actor)) continue;
    const float d = glm::length(point - p);
    // With acceptable covers met at distances 8, 5 and 6, the 8 is taken, the 5 replaces it and
    // the 6 is dropped here without running accept, which may cost a path calculation.
    if (best && d >= bestDistance) continue;  // the tests below cannot make it win
    if (!accept(cover, point, d)) continue;
    best = c;
    bestPoint = point;
    bestDistance = d;
  }
  if (!best) return AIResult::Failure();
  auto values = std::make_shared<ValueArray>();
  values->reserve(2);
  // The order is fixed by FoundSlots: the object first, the standing point second.
  values->emplace_back(&best->gameObject());
  values->emplace_back(bestPoint);
  return AIResult::Success(std::move(values));
}

}  // namespace

std::vector<Field> FindClosestCover::Fields() {
  return {{"MaxDistance", &MaxDistance}, {"TakenThreshold", &TakenThreshold}};
}

AIResult FindClosestCover::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  return FindNearest(*actor, state.Dereference(MaxDistance).Float(), state.Dereference(TakenThreshold).Float(),
                     [](const Ostrim::Cover*, const eng::Vec3&, float) { return true; });
}

std::vector<Field> CoverFinder::Fields() {
  return {{"EnemyPosition", &EnemyPosition},       {"MinDistance", &MinDistance},
          {"MaxDistance", &MaxDistance},           {"MinEnemyDistance", &MinEnemyDistance},
          {"MaxEnemyDistance", &MaxEnemyDistance}, {"AvoidDistance", &AvoidDistance},
          {"TakenThreshold", &TakenThreshold}};
}

AIResult CoverFinder::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  const eng::Vec3 p = PositionOf(*actor);
  const float minDistance = state.Dereference(MinDistance).Float();
  const float radius = state.Dereference(MaxDistance).Float();
  const eng::Vec3 enemy = state.GetPosition(EnemyPosition);
  const float minEnemy = state.Dereference(MinEnemyDistance).Float();
  const float maxEnemy = state.Dereference(MaxEnemyDistance).Float();
  // With avoid 5, paths are tested when the actor is 4.6 from the enemy (5 < 5.1) and not when it
  // is 4.4 away (5 < 4.9 is false).
  const float avoid = state.Dereference(AvoidDistance).Float();
  const float taken = state.Dereference(TakenThreshold).Float();
  // Standing within avoid - 0.5 of the enemy already, no path can keep clear of it: paths
  // are judged only beyond.
  const bool testPath = avoid < glm::length(p - enemy) + 0.5f;
  return FindNearest(*actor, radius, taken, [&](const Ostrim::Cover* cover, const eng::Vec3& point, float d) {
    // The sphere query finds colliders, not standing points, so the point's own distance is held
    // to the band here.
    if (d < minDistance || d > radius) return false;
    const float e = glm::length(point - enemy);
    if (e < minEnemy || e > maxEnemy) return false;
    // The subclass decides here what protection means; the surrounding tests are the same for both
    // enemy-aware finders.
    if (!IsValid(cover, point, enemy)) return false;
    // The path, the dearest test, last: over the walkable area only, complete.
    if (!_path) _path = std::make_unique<eng::NavMeshPath>();
    if (!eng::NavMesh::CalculatePath(p, point, 1, *_path) || _path->status() != eng::NavMeshPathStatus::PathComplete)
      return false;
    if (!testPath) return true;
    if (!_corners) _corners = std::make_unique<std::array<eng::Vec3, kMaxCorners>>();
    // A longer path is judged on its first corners only.
    const int count = _path->GetCornersNonAlloc(_corners->data(), kMaxCorners);
    // Segments run from the actor to corner 0, from corner 0 to corner 1 and so on. One segment
    // passing closer than avoid to the enemy refuses the cover.
    eng::Vec3 from = p;
    for (int k = 0; k < count; ++k) {
      const eng::Vec3 to = (*_corners)[static_cast<size_t>(k)];
      if (glm::length(Util::FindClosestToPath(from, to, enemy) - enemy) < avoid) return false;
      from = to;
    }
    return true;
  });
}

bool FindCoverAgainst::IsValid(const Cover* cover, const eng::Vec3& point, const eng::Vec3& enemy) const {
  return AICoverUtil::IsValidCoverAgainst(cover, point, enemy);
}

bool FindCoverFrom::IsValid(const Cover* cover, const eng::Vec3& point, const eng::Vec3& enemy) const {
  return AICoverUtil::IsValidCoverFrom(cover, point, enemy);
}

std::vector<Field> TakeCover::Fields() { return {{"Cover", &Cover}, {"Speed", &Speed}, {"Facing", &Facing}}; }

AIResult TakeCover::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  eng::GameObject* object = state.Dereference(Cover).SceneObject();
  Ostrim::Cover* cover = object ? CoverSearch::GetCover(object) : nullptr;
  if (!actor || !cover) return AIResult::Failure();
  const float s = SpeedFactor(state, Speed);
  const eng::Vec3 self = PositionOf(*actor);
  // Worked out anew each frame from where the actor now stands, so the goal can slide along the
  // cover as the actor nears it.
  const eng::Vec3 point = cover->ClosestPointTo(self, 0.1f, 0.1f);
  // HasStarted means the actor was in reach last frame and asked for the cover. Time is 0 on the
  // first such frame; with frames of 0.25 s the fourth one after it reaches 1.0 and fails, before
  // the success check below is made.
  if (values.HasStarted) {
    values.Time += eng::Time::deltaTime();
    if (values.Time >= 1.0f) return AIResult::Failure();
  }
  if (glm::length(point - self) <= 0.7f) {
    if (!values.HasStarted) {
      values.Time = 0;
      values.HasStarted = true;
    }
    actor->InputTakeCover();
  } else {
    // Out of reach the attempt is forgotten, so the next approach gets a full second again.
    values.HasStarted = false;
  }
  // Success is read from the actor, not assumed from the request: until it reports this very
  // cover, the action goes on sending move input.
  if (actor->GetCover() == cover) return AIResult::Finish();
  actor->InputMoveTo(point, s);
  Face(state, Facing);
  return AIResult::Hold(0);
}

AIResult LeaveCover::Update(State& state, int /*layer*/, ActionState& /*values*/) {
  // The request is sent once and the action finishes without waiting for the actor to be out of
  // cover; with no actor it finishes as well.
  if (Ostrim::Actor* actor = state.Actor()) actor->InputLeaveCover();
  return AIResult::Finish();
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

namespace {
// Shared by the three finders; the order must match the values FindNearest pushes.
std::vector<ResultParameter> FoundSlots() {
  return {{"Object", ValueType::SceneObject, false}, {"Position", ValueType::Vector3, false}};
}
}  // namespace

OSTRIM_AI_CLASS(FindClosestCover, Action) {
  return Marks().Folder("Find").Immediate().Success("Found", FoundSlots()).Failure("Failed");
}
OSTRIM_AI_CLASS(FindCoverAgainst, Action) {
  return Marks().Folder("Find").Immediate().Success("Found", FoundSlots()).Failure("Failed");
}
OSTRIM_AI_CLASS(FindCoverFrom, Action) {
  return Marks().Folder("Find").Immediate().Success("Found", FoundSlots()).Failure("Failed");
}
// Not marked immediate like the finders, since Update can hold for many frames while the actor
// walks.
OSTRIM_AI_CLASS(TakeCover, Action) {
  return Marks().Folder("Cover").Success("Done").Failure("Failed").AllowAimAndFire().AllowCrouch();
}
OSTRIM_AI_CLASS(LeaveCover, Action) { return Marks().Folder("Cover").Immediate().Success("Done"); }
