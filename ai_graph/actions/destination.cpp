/*
 * Picks a destination, stores it in the ActionState and then sends move input towards it frame by
 * frame. Approach may put a flank point in front of the real target and replans when the target
 * drifts; the random walkers draw candidates until one passes their tests and then share one
 * walking step; the patrol keeps an index into the actor's waypoint list. Choosing has to come
 * before walking, because the walking code reads the stored position without checking how it was
 * found.
 */
#include "ai_graph/actions/destination.h"

#include "ai_graph/actions/action_util.h"
#include "ai_graph/class_registry.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/actors/waypoints.h"
#include "characters/cover/cover.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace Ostrim::AI {

using namespace ActionUtil;

namespace {
// Lifts ground points by 2 so that obstruction tests run above the floor instead of along it.
const eng::Vec3 kEyes(0, 2, 0);
}

// ---- Approach

std::vector<Field> Approach::Fields() {
  return {{"Position", &Position},
          {"StopDistance", &StopDistance},
          {"WalkDistance", &WalkDistance},
          {"CoverSideDistance", &CoverSideDistance},
          {"Facing", &Facing}};
}

void Approach::UpdateApproachPosition(State& state, ActionState& values, const eng::Vec3& target) {
  // Position remembers the target this plan was made for, which Update compares with later.
  // ApproachPosition starts as the target itself, so the returns below that find no flank leave a
  // direct approach.
  values.Position = target;
  values.ApproachPosition = target;
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return;
  const int n = eng::Physics::OverlapSphereNonAlloc(target, 1.0f, Util::Colliders(), Layers::Mask(Layers::Cover),
                                                    eng::QueryTriggerInteraction::Collide);
  if (n == 0) return;
  if (!state.Path) state.Path = std::make_shared<eng::NavMeshPath>();
  const float side = state.Dereference(CoverSideDistance).Float();
  const eng::Vec3 self = PositionOf(*actor);
  auto colliders = Util::Colliders();
  for (int i = 0; i < n; ++i) {
    eng::Collider* c = colliders[static_cast<size_t>(i)];
    Cover* cover = c ? CoverSearch::GetCover(&c->gameObject()) : nullptr;
    if (!cover || !cover->IsInFront(target, false)) continue;
    // An end counts as open only if no neighbouring cover continues it; a cover with neither end
    // open offers no way round.
    const bool openLeft = !cover->LeftAdjacent() && cover->OpenLeft;
    const bool openRight = !cover->RightAdjacent() && cover->OpenRight;
    if (!openLeft && !openRight) continue;
    const eng::Vec3 lc = cover->LeftCorner(0, 0), rc = cover->RightCorner(0, 0);
    // Both paths are written into the same scratch object, so the left length must be read before
    // the right path is calculated.
    AIUtil::Path(*state.Path, self, lc);
    const float l = AIUtil::DistanceOf(*state.Path);
    AIUtil::Path(*state.Path, self, rc);
    const float r = AIUtil::DistanceOf(*state.Path);
    bool left;
    // With path lengths l = 6 and r = 9 and both ends open, the left is taken. If only the right
    // is open, the cover is skipped, because its open end is the farther one. Equal lengths give
    // the right end when both are open and skip the cover otherwise.
    if (openLeft && openRight) left = l < r;
    else if (openLeft) {
      if (!(l < r)) continue;
      left = true;
    } else {
      if (!(r < l)) continue;
      left = false;
    }
    const eng::Vec3 corner = left ? lc : rc;
    const eng::Vec3 axis = left ? cover->Left() : cover->Right();
    // With side 3 the first try stands 3 beyond the corner along the cover; if the line to the
    // target is blocked, the second stands 1.5 beyond it, and if that is blocked too the next
    // collider is tried.
    eng::Vec3 p = corner + axis * side;
    AIUtil::GetClosestStandablePosition(p);
    if (AIUtil::IsObstructed(p + kEyes, target + kEyes, 0.4f)) {
      p = corner + axis * side * 0.5f;
      AIUtil::GetClosestStandablePosition(p);
      if (AIUtil::IsObstructed(p + kEyes, target + kEyes, 0.4f)) continue;
    }
    // A set ApproachCover tells Update that ApproachPosition is a flank point and not yet the
    // target.
    values.ApproachCover = cover;
    values.ApproachPosition = p;
    return;
  }
}

void Approach::Enter(State& state, int /*layer*/, ActionState& values) {
  UpdateApproachPosition(state, values, state.GetPosition(Position));
}

AIResult Approach::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  const eng::Vec3 target = state.GetPosition(Position);
  // Drift is measured from the last planned target, so small steps add up: two moves of 0.3 the
  // same way make 0.6 and trigger a new plan. Below 0.5 the overlap and path queries are spared.
  if (glm::length(target - values.Position) >= 0.5f) UpdateApproachPosition(state, values, target);
  const float dist = glm::length(values.ApproachPosition - PositionOf(*actor));
  // The distance is to the current goal, so the actor also slows to 0.5 when nearing a flank
  // point.
  const float speed = dist > state.Dereference(WalkDistance).Float() ? 1.0f : 0.5f;
  Face(state, Facing);
  actor->InputMoveTo(values.ApproachPosition, speed);
  if (values.ApproachCover) {
    // The flank is reached: from the next frame the actor heads for the target itself, and only
    // then can StopDistance end the action.
    if (dist <= 0.5f) {
      values.ApproachPosition = target;
      values.ApproachCover = nullptr;
    }
    return AIResult::Hold(0);
  }
  // The extra 0.1 lets a StopDistance of 0 finish without an exact hit.
  if (dist <= state.Dereference(StopDistance).Float() + 0.1f) return AIResult::Finish();
  return AIResult::Hold(0);
}

// ---- random destinations

bool RandomDestination::IsBusy(const Actor& actor, const eng::Vec3& position, float avoidRange) {
  // A range of 0.01 or less switches the test off; the walking actor is passed along so that it
  // does not count itself.
  return avoidRange > 0.01f && AIUtil::FindActors(position, avoidRange, &actor) > 0;
}

eng::Vec3 RandomDestination::Draw(const eng::Vec3& origin, float minDistance, float maxDistance) {
  const float angle = static_cast<float>(eng::Random::Range(0, 360));
  const float range = eng::Random::Range(minDistance, maxDistance);
  return origin + Util::HorizontalVector(angle) * range;
}

AIResult RandomDestination::Walk(State& state, ActionState& values, const Value& speed, const Value& facing) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Hold(0);
  Face(state, facing);
  actor->InputMoveTo(values.Position, SpeedFactor(state, speed));
  return HasArrived(*actor, values.Position) ? AIResult::Finish() : AIResult::Hold(0);
}

std::vector<Field> MoveToRandomFrom::Fields() {
  return {{"Target", &Target},
          {"MinDistance", &MinDistance},
          {"MaxDistance", &MaxDistance},
          {"Speed", &Speed},
          {"Facing", &Facing}};
}

bool MoveToRandomFrom::FindNew(State& state, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return false;
  const eng::Vec3 threat = state.GetPosition(Target);
  const eng::Vec3 self = PositionOf(*actor);
  values.Position = self;
  const float minDistance = state.Dereference(MinDistance).Float();
  const float maxDistance = state.Dereference(MaxDistance).Float();
  // Capped by the present distance, as the actor would otherwise start inside the circle it must
  // avoid: with minDistance 2 and the threat 1.5 away, avoid is 1.5.
  const float avoid = std::min(minDistance, glm::length(threat - self));
  for (int t = 0; t < kMaxTries; ++t) {
    eng::Vec3 q = Draw(self, minDistance, maxDistance);
    // This works on q itself, so it has to come before the reachability test and the store, which
    // must both see the final point.
    if (!AIUtil::GetClosestStandablePosition(q)) continue;
    if (!actor->CanMoveToAvoiding(q, threat, avoid)) continue;
    values.Position = q;
    return true;
  }
  return false;
}

AIResult MoveToRandomFrom::Update(State& state, int /*layer*/, ActionState& values) {
  // The search is made here and not in Enter because only Update can return a failure. Once it
  // succeeds, HasStarted keeps the drawn point for the rest of the walk.
  if (!values.HasStarted) {
    if (!FindNew(state, values)) return AIResult::Failure();
    values.HasStarted = true;
  }
  return Walk(state, values, Speed, Facing);
}

std::vector<Field> MoveToRandomAgainst::Fields() {
  return {{"SightGround", &SightGround}, {"MaintainSight", &MaintainSight}, {"SightDistance", &SightDistance},
          {"MinDistance", &MinDistance}, {"MaxDistance", &MaxDistance},     {"AvoidRange", &AvoidRange},
          {"Speed", &Speed},             {"Facing", &Facing}};
}

bool MoveToRandomAgainst::FindNew(State& state, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return false;
  const float minDistance = state.Dereference(MinDistance).Float();
  const float maxDistance = state.Dereference(MaxDistance).Float();
  const float avoidRange = state.Dereference(AvoidRange).Float();
  const eng::Vec3 sight = state.GetPosition(SightGround);
  const bool keep = state.Dereference(MaintainSight).Bool();
  const float sightDistance = state.Dereference(SightDistance).Float();
  const eng::Vec3 self = PositionOf(*actor);
  // Stays in place if no candidate passes. Walk then finds the actor already at its destination
  // and finishes, which is how a fruitless search ends, since Enter ignores the result.
  values.Position = self;
  for (int t = 0; t < kMaxTries; ++t) {
    eng::Vec3 q = Draw(self, minDistance, maxDistance);
    // The plain distance test goes first and spares rejected candidates the costlier queries
    // below.
    if (keep && !(glm::length(q - sight) < sightDistance)) continue;
    if (!AIUtil::GetClosestStandablePosition(q)) continue;
    if (keep && AIUtil::IsObstructed(q + kEyes, sight + kEyes, 0.4f)) continue;
    if (IsBusy(*actor, q, avoidRange)) continue;
    if (!actor->CanMoveTo(q)) continue;
    values.Position = q;
    return true;
  }
  return false;
}

void MoveToRandomAgainst::Enter(State& state, int /*layer*/, ActionState& values) { FindNew(state, values); }

AIResult MoveToRandomAgainst::Update(State& state, int /*layer*/, ActionState& values) {
  return Walk(state, values, Speed, Facing);
}

// ---- waypoints

void FollowWaypoints::Enter(State& /*state*/, int /*layer*/, ActionState& values) {
  values.IsWaiting = false;
  // An index of -1 makes Update choose the nearest waypoint, so a patrol entered again resumes
  // from where the actor is, not from the first point.
  values.Index = -1;
}

AIResult FollowWaypoints::Update(State& state, int /*layer*/, ActionState& values) {
  Ostrim::Actor* actor = state.Actor();
  if (!actor) return AIResult::Failure();
  if (!values.Waypoints) values.Waypoints = actor->GetComponent<Waypoints>();
  const Waypoints* list = values.Waypoints.get();
  if (!list || list->Points.empty()) return AIResult::Failure();
  const auto& points = list->Points;
  const int count = static_cast<int>(points.size());
  const eng::Vec3 self = PositionOf(*actor);
  // The list can be shorter than it was last frame. Dropping the wait keeps the Pause lookup below
  // within bounds and leads on to a new nearest point.
  if (values.Index < 0 || values.Index >= count) values.IsWaiting = false;

  if (values.IsWaiting) {
    values.Time += eng::Time::deltaTime();
    if (values.Time < points[static_cast<size_t>(values.Index)].Pause) return AIResult::Hold(0);
    values.IsWaiting = false;
    values.Time = 0;
    // Wraps round to the start: with 3 points, index 2 gives (2 + 1) % 3 = 0.
    values.Index = (values.Index + 1) % count;
    return AIResult::Hold(0);
  }

  if (values.Index < 0 || values.Index >= count) {
    int nearest = 0;
    float best = 0;
    for (int i = 0; i < count; ++i) {
      const float d = glm::length(points[static_cast<size_t>(i)].Position - self);
      if (i == 0 || d < best) {
        nearest = i;
        best = d;
      }
    }
    values.Index = nearest;
  }
  {
    const Waypoint& w = points[static_cast<size_t>(values.Index)];
    if (glm::length(w.Position - self) < kReachDistance) {
      // A pause of up to 1/60 s is passed without stopping. A lone waypoint has no next one to go
      // to, so it takes the waiting branch whatever its pause.
      if (w.Pause <= 1.0f / 60.0f && count > 1) {
        values.Index = (values.Index + 1) % count;
      } else {
        values.IsWaiting = true;
        return AIResult::Hold(0);
      }
    }
  }
  // Read again because the index may just have advanced; the actor then heads for the next point
  // in the same frame.
  const Waypoint& w = points[static_cast<size_t>(values.Index)];
  eng::Vec3 d = w.Position - self;
  // The look direction is flattened so that a higher or lower waypoint does not tilt the view; the
  // move input keeps the full position.
  d.y = 0;
  d = glm::length(d) > 1e-5f ? glm::normalize(d) : eng::Vec3(0.0f);
  FaceAlong(state, Facing, d);
  actor->InputMoveTo(w.Position, w.Run ? 1.0f : 0.5f);
  return AIResult::Hold(0);
}

}  // namespace Ostrim::AI

using namespace Ostrim::AI;

OSTRIM_AI_CLASS(Approach, Action) { return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch(); }
OSTRIM_AI_CLASS(MoveToRandomFrom, Action) {
  return Marks().Folder("Move").Success("Done").Failure("Failure").AllowAimAndFire().AllowCrouch();
}
OSTRIM_AI_CLASS(MoveToRandomAgainst, Action) {
  return Marks().Folder("Move").Success("Done").AllowAimAndFire().AllowCrouch();
}
// There is no success exit, as the patrol loops until the actor or its waypoints are lacking.
OSTRIM_AI_CLASS(FollowWaypoints, Action) {
  return Marks().Folder("Complex").Failure("None").AllowAimAndFire().AllowCrouch();
}
