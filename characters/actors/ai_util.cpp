/*
 * Answers the spatial questions of AI by combining physics overlaps and rays with navigation-mesh
 * queries. The shorter overloads of the actor searches lead to one version each, which takes the
 * filter for dead actors as an argument. FindActors leaves its results in a file-level buffer and
 * returns how many are valid, so a caller reads that many from Actors() before searching again.
 * Sight builds on the obstruction ray, and path planning on the snapping of positions to the mesh.
 */
#include "characters/actors/ai_util.h"

#include "characters/actors/actors.h"
#include "characters/actors/base_actor.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/motor/character_motor.h"
#include "characters/actors/actor.h"
#include "engine/physics/physics.h"

namespace Ostrim {

namespace {
std::array<BaseActor*, AIUtil::kMaxActors> g_actors{};
std::array<eng::Collider*, AIUtil::kMaxColliders> g_colliders{};
std::array<eng::Vec3, AIUtil::kMaxCorners> g_corners{};
}  // namespace

// Entries at or beyond the count returned by the last FindActors are left over from earlier
// searches and must not be read.
std::array<BaseActor*, AIUtil::kMaxActors>& AIUtil::Actors() { return g_actors; }

int AIUtil::FindActors(const eng::Vec3& position, float radius, bool ignoreDead, const BaseActor* ignore) {
  const int n = eng::Physics::OverlapSphereNonAlloc(position, radius, g_colliders, Layers::Mask(Layers::Character));
  int count = 0;
  for (int i = 0; i < n && count < kMaxActors; ++i) {
    eng::Collider* c = g_colliders[static_cast<size_t>(i)];
    // The registry is keyed by the object that carries the actor component, so a collider on a
    // different object finds no actor here.
    BaseActor* a = Ostrim::Actors::Get(&c->gameObject());
    if (!a || a == ignore) continue;
    if (ignoreDead && !a->IsAlive()) continue;
    // One entry per actor even when it has several colliders.
    bool seen = false;
    for (int k = 0; k < count && !seen; ++k) seen = g_actors[static_cast<size_t>(k)] == a;
    if (!seen) g_actors[static_cast<size_t>(count++)] = a;
  }
  return count;
}

int AIUtil::FindActors(const eng::Vec3& position, float radius, const BaseActor* ignore) {
  return FindActors(position, radius, true, ignore);
}

int AIUtil::FindActorsIncludingDead(const eng::Vec3& position, float radius, const BaseActor* ignore) {
  return FindActors(position, radius, false, ignore);
}

BaseActor* AIUtil::FindClosestActor(const eng::Vec3& position, float radius, bool ignoreDead,
                                    const BaseActor* ignore) {
  const int n = eng::Physics::OverlapSphereNonAlloc(position, radius, g_colliders, Layers::Mask(Layers::Character));
  BaseActor* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < n; ++i) {
    eng::Collider* c = g_colliders[static_cast<size_t>(i)];
    BaseActor* a = c->GetComponent<BaseActor>();
    if (!a || a == ignore) continue;
    if (ignoreDead && !a->IsAlive()) continue;
    // The distance runs to the actor's transform, not to the collider that was touched. Several
    // colliders of one actor therefore give the same value and need no duplicate check; on a tie
    // the first actor found stays.
    const float d = eng::Distance(position, a->transform().position());
    if (!best || d < bestDistance) {
      best = a;
      bestDistance = d;
    }
  }
  return best;
}

BaseActor* AIUtil::FindClosestActor(const eng::Vec3& position, float radius, const BaseActor* ignore) {
  return FindClosestActor(position, radius, true, ignore);
}

BaseActor* AIUtil::FindClosestActorIncludingDead(const eng::Vec3& position, float radius, const BaseActor* ignore) {
  return FindClosestActor(position, radius, false, ignore);
}

// Runs the cheap distance and angle tests first and casts a ray only for a target that passes
// both. The view starts at the standing top position, whatever the current height is.
bool AIUtil::IsInSight(const BaseActor& actor, const eng::Vec3& target, float maxDistance, float fieldOfView,
                       float nearDistance) {
  const eng::Vec3 head = actor.StandingTopPosition();
  const float distance = eng::Distance(head, target);
  if (distance > maxDistance) return false;
  eng::Vec3 forward = actor.transform().forward();
  if (auto* a = dynamic_cast<const Actor*>(&actor)) forward = a->HeadDirection();
  // Angles are compared in the horizontal plane, so a height difference does not count against the
  // field of view. That field is the full width: 90 allows 45 to either side.
  const float angle = eng::DeltaAngle(Util::HorizontalAngle(forward), Util::HorizontalAngle(target - head));
  if (std::fabs(angle) > fieldOfView * 0.5f) return false;
  const eng::Vec3 d = target - head;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // A target closer than nearDistance, measured horizontally, skips the ray and counts as seen
  // even behind geometry. With a nearDistance of 2, one at 1.5 needs only the distance and angle
  // tests.
  if (horizontal >= nearDistance && IsObstructed(head, target, 0.4f)) return false;
  return true;
}

bool AIUtil::IsObstructed(const eng::Vec3& origin, const eng::Vec3& target, float threshold) {
  const eng::Vec3 d = target - origin;
  const float distance = eng::Magnitude(d);
  if (distance <= 1e-6f) return false;
  eng::RaycastHit hit;
  if (!eng::Physics::Raycast(origin, d / distance, hit, distance + 0.5f, Layers::Mask(Layers::Geometry),
                             eng::QueryTriggerInteraction::Ignore))
    return false;
  // The ray runs 0.5 past the target, so hits behind it have to be ruled out. Geometry also has to
  // stand at least the threshold in front of the target: at distance 10 and threshold 0.4, a hit
  // at 9.5 obstructs and one at 9.7 does not.
  return hit.distance <= distance && hit.distance <= distance - threshold;
}

bool AIUtil::CompareTeams(const BaseActor* a, const BaseActor* b, AI::ActorTeam team) {
  // A missing actor matches no team, not even All.
  if (!a || !b) return false;
  switch (team) {
    case AI::ActorTeam::All: return true;
    case AI::ActorTeam::Friendly: return a->Side == b->Side;
    case AI::ActorTeam::Enemy: return a->Side != b->Side;
  }
  return false;
}

void AIUtil::Path(std::unique_ptr<eng::NavMeshPath>& path, const eng::Vec3& from, const eng::Vec3& to) {
  if (!path) path = std::make_unique<eng::NavMeshPath>();
  Path(*path, from, to);
}

void AIUtil::Path(eng::NavMeshPath& path, const eng::Vec3& from, const eng::Vec3& to) {
  eng::Vec3 a = from, b = to;
  GetClosestStandablePosition(a);
  GetClosestStandablePosition(b);
  eng::NavMesh::CalculatePath(a, b, eng::NavMesh::AllAreas, path);
}

// Looks for a mesh point within 3 units. On failure the position is left as it was, which is why
// Path can ignore the result.
bool AIUtil::GetClosestStandablePosition(eng::Vec3& position) {
  eng::NavMeshHit hit;
  if (!eng::NavMesh::SamplePosition(position, hit, 3.0f, eng::NavMesh::AllAreas)) return false;
  position = hit.position;
  return true;
}

// The small radius is a tolerance, so a position slightly off the mesh surface still counts as on
// it.
bool AIUtil::IsPositionOnNavMesh(const eng::Vec3& position) {
  eng::NavMeshHit hit;
  return eng::NavMesh::SamplePosition(position, hit, 0.2f, eng::NavMesh::AllAreas);
}

eng::Vec3 AIUtil::ClosestNavMeshEdge(const eng::Vec3& position) {
  eng::NavMeshHit hit;
  if (eng::NavMesh::FindClosestEdge(position, hit, eng::NavMesh::AllAreas)) return hit.position;
  return position;
}

// Adds up the straight legs between corners: (0,0,0), (3,0,0), (3,0,4) gives 3 + 4 = 7. Fewer than
// two corners give 0.
float AIUtil::DistanceOf(const eng::NavMeshPath& path) {
  const int n = path.GetCornersNonAlloc(g_corners.data(), kMaxCorners);
  float sum = 0;
  for (int i = 1; i < n; ++i)
    sum += eng::Distance(g_corners[static_cast<size_t>(i - 1)], g_corners[static_cast<size_t>(i)]);
  return sum;
}

// Tests the straight line only, so a blocked target may still be reachable by a path around the
// edge.
bool AIUtil::IsNavigationBlocked(const eng::Vec3& from, const eng::Vec3& to) {
  eng::NavMeshHit hit;
  return eng::NavMesh::Raycast(from, to, hit, eng::NavMesh::AllAreas);
}

}  // namespace Ostrim
