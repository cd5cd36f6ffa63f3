/*
 * Moves agents over the navigation mesh. NavMeshAgent's setters mostly record wishes in its
 * NavAgentState; each frame NavSystem places the agent if needed, plans a pending path, steers
 * towards the next corner, moves along the surface and writes the transform. The Detour corridor
 * holds the polygons and target of the path, while st.pos is the agent's simulated position, which
 * the transform copies only when updatePosition is on. Outside changes to the transform are
 * noticed by comparing its pose version with the last one written here.
 */
#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/nav_system.h"

namespace eng {

namespace {
NavSystem& Raw() { return Engine::Get().GetSystem<NavSystem>(); }
// Queries first bake a scene that loaded before anything needed navigation.
NavSystem& Sys() { return Raw().Ready(); }
// Detour takes points as pointers to three floats, so this needs x, y and z to lie next to each
// other in Vec3. The pointer is valid only as long as the vector is.
const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* p) { return Vec3(p[0], p[1], p[2]); }
float HorizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// An outside move that the agent cannot follow along the surface this closely re-places it.
constexpr float kFollowTolerance = 0.5f;
// Horizontal distance beyond which MoveAgentTo no longer tries to walk along the surface.
constexpr float kFarMove = 5.0f;
}  // namespace

// The corridor needs its polygon buffer before the first reset or move, so it is allocated with
// the state.
NavAgentState::NavAgentState() { corridor.init(NavSystem::kMaxPathPolys); }

// ---------------------------------------------------------------- NavMeshAgent

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o) = default;
NavMeshAgent::~NavMeshAgent() = default;

// Created on first use, even from const getters, so callers never have to handle a missing state.
NavAgentState& NavMeshAgent::state() const {
  if (!state_.value) state_.value = std::make_unique<NavAgentState>();
  return *state_.value;
}

// Enabling inside a scene build must not bake: the scene-loaded bake follows.
void NavMeshAgent::OnEnable() { Raw().AddAgent(*this); }
void NavMeshAgent::OnDisable() { Raw().RemoveAgent(*this); }

void NavMeshAgent::SetAreaMask(int mask) {
  if (mask == areaMask_) return;
  areaMask_ = mask;
  // Only marks the path for replanning in the next update. Testing state_.value first avoids
  // creating state for an agent that has none.
  if (state_.value && state().hasDestination) state().pending = true;
}

void NavMeshAgent::SetUpdatePosition(bool b) {
  const bool was = updatePosition_;
  updatePosition_ = b;
  if (!b || was || !state_.value) return;
  NavAgentState& st = state();
  if (!st.placed) return;
  // Switching updates back on pulls the transform to the simulated position. Recording the new
  // pose version keeps the next update from taking this write for an outside move.
  transform().SetPosition(st.pos);
  st.writtenPose = transform().poseVersion();
  st.hasPoseVersion = true;
}

// Stores the nearest point on the mesh, not the target itself, and leaves planning to the next
// frame update. On failure the earlier destination and path stay as they were.
bool NavMeshAgent::SetDestination(const Vec3& target) {
  NavAgentState& st = state();
  NavSystem& sys = Sys();
  if (!st.placed || !sys.query() || !isActiveAndEnabled()) return false;
  Vec3 snapped = target;
  if (!sys.Nearest(target, sys.Filter(areaMask_), &snapped, NavMesh::kQueryExtents)) return false;
  st.hasDestination = true;
  st.destination = snapped;
  st.pending = true;
  return true;
}

Vec3 NavMeshAgent::destination() const {
  const NavAgentState& st = state();
  if (st.hasDestination) return st.destination;
  if (st.placed) return st.pos;
  return Vec3(Infinity);
}

// Forgets destination and path but keeps the agent placed, with a corridor of just its current
// polygon. Velocity is left alone, so a moving agent slows down at its acceleration instead of
// stopping dead.
void NavMeshAgent::ResetPath() {
  NavAgentState& st = state();
  st.hasDestination = false;
  st.pending = false;
  st.hasPath = false;
  st.status = NavMeshPathStatus::PathInvalid;
  st.path.ClearCorners();
  st.remaining = 0;
  if (st.placed) st.corridor.reset(st.corridor.getFirstPoly(), F(st.pos));
}

bool NavMeshAgent::hasPath() const { return state().hasPath; }
bool NavMeshAgent::pathPending() const { return state().pending; }
NavMeshPathStatus NavMeshAgent::pathStatus() const {
  return state().hasPath ? state().status : NavMeshPathStatus::PathInvalid;
}
const NavMeshPath& NavMeshAgent::path() const { return state().path; }
float NavMeshAgent::remainingDistance() const {
  const NavAgentState& st = state();
  // Infinity while the first plan is pending keeps a "remaining below some distance" test from
  // reporting arrival too early.
  if (!st.hasPath) return st.pending ? Infinity : 0.0f;
  return st.remaining;
}
Vec3 NavMeshAgent::desiredVelocity() const { return state().desiredVelocity; }
Vec3 NavMeshAgent::velocity() const { return state().velocity; }
void NavMeshAgent::SetVelocity(const Vec3& v) { state().velocity = v; }
Vec3 NavMeshAgent::nextPosition() const {
  const NavAgentState& st = state();
  return st.placed ? st.pos : transform().position();
}
bool NavMeshAgent::isOnNavMesh() const { return state().placed && Raw().query() != nullptr; }

void NavMeshAgent::SetNextPosition(const Vec3& p) {
  NavAgentState& st = state();
  if (!st.placed) return;
  Sys().MoveAgentTo(*this, p);
  if (updatePosition_) {
    // Writes the position actually reached, which may differ from the one asked for.
    transform().SetPosition(st.pos);
    st.writtenPose = transform().poseVersion();
    st.hasPoseVersion = true;
  }
}

bool NavMeshAgent::Warp(const Vec3& p) {
  NavSystem& sys = Sys();
  NavAgentState& st = state();
  if (!isActiveAndEnabled() || !sys.query()) return false;
  Vec3 snapped = p;
  const dtPolyRef ref = sys.Nearest(p, sys.Filter(areaMask_), &snapped, NavMesh::kQueryExtents);
  if (!ref) return false;
  // Reached only after the lookup succeeded, so a failed warp changes nothing. A successful one
  // also drops the destination.
  ResetPath();
  st.corridor.reset(ref, F(snapped));
  st.pos = snapped;
  st.placed = true;
  st.velocity = st.desiredVelocity = Vec3(0);
  if (updatePosition_) {
    transform().SetPosition(snapped);
    st.writtenPose = transform().poseVersion();
    st.hasPoseVersion = true;
  }
  return true;
}

// ---------------------------------------------------------------- NavSystem: agents

void NavSystem::AddAgent(NavMeshAgent& a) {
  // Adding an agent twice would update it twice per frame.
  for (auto& r : agents_)
    if (r.get() == &a) return;
  agents_.emplace_back(&a);
  NavAgentState& st = a.state();
  st.hasPoseVersion = false;
  // Without a mesh the agent stays unplaced; AfterMeshChange or UpdateAgent places it later.
  if (mesh_) PlaceAgent(a, a.transform().position());
}

void NavSystem::RemoveAgent(NavMeshAgent& a) {
  std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &a; });
  NavAgentState& st = a.state();
  // Like a fresh agent when it comes back: no path, placed again from its transform.
  st.placed = false;
  st.hasDestination = st.pending = st.hasPath = false;
  st.status = NavMeshPathStatus::PathInvalid;
  st.path.ClearCorners();
  st.remaining = 0;
  st.velocity = st.desiredVelocity = Vec3(0);
  st.hasPoseVersion = false;
}

void NavSystem::ComponentDestroyed(Component& c) {
  std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &c; });
}

// Snaps the agent to the nearest allowed polygon without touching its transform. The old path no
// longer fits the new corridor and is dropped, but a destination survives and is marked for
// replanning.
bool NavSystem::PlaceAgent(NavMeshAgent& a, const Vec3& p) {
  NavAgentState& st = a.state();
  Vec3 snapped = p;
  const dtPolyRef ref = Nearest(p, Filter(a.areaMask()), &snapped, NavMesh::kQueryExtents);
  if (!ref) {
    st.placed = false;
    return false;
  }
  st.corridor.reset(ref, F(snapped));
  st.pos = snapped;
  st.placed = true;
  st.hasPath = false;
  st.cornersDirty = true;
  if (st.hasDestination) st.pending = true;
  return true;
}

void NavSystem::PlanAgent(NavMeshAgent& a) {
  NavAgentState& st = a.state();
  // Results are cleared first, so each early return below leaves a clean "no path". With pending
  // off, a failed plan is not repeated every frame; it waits until something asks again.
  st.pending = false;
  st.hasPath = false;
  st.status = NavMeshPathStatus::PathInvalid;
  st.path.ClearCorners();
  st.remaining = 0;
  if (!st.placed || !st.hasDestination || !query_) return;
  const dtQueryFilter f = Filter(a.areaMask());
  Vec3 end = st.destination;
  // The destination is looked up again because the mesh or the area mask may have changed since it
  // was set.
  const dtPolyRef endRef = Nearest(st.destination, f, &end, NavMesh::kQueryExtents);
  dtPolyRef startRef = st.corridor.getFirstPoly();
  if (!startRef || !query_->isValidPolyRef(startRef, &f)) {
    // The agent's polygon left its mask (a mask change): start from the nearest allowed one.
    startRef = Nearest(st.pos, f, &st.pos, NavMesh::kQueryExtents);
    if (startRef) st.corridor.reset(startRef, F(st.pos));
  }
  if (!endRef || !startRef) return;
  Vec3 reached = end;
  bool partial = false;
  const int n = PlanPolys(startRef, st.pos, endRef, end, f, scratchPolys_, reached, partial);
  if (n == 0) return;
  st.corridor.setCorridor(F(reached), scratchPolys_.data(), n);
  st.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  st.hasPath = true;
  RefreshAgentPath(a);
}

void NavSystem::RefreshAgentPath(NavMeshAgent& a) {
  NavAgentState& st = a.state();
  st.cornersDirty = false;
  if (!st.hasPath) return;
  std::vector<Vec3> corners;
  StraightPath(st.pos, V(st.corridor.getTarget()), st.corridor.getPath(), st.corridor.getPathCount(), corners);
  // The two-point fallback matters because UpdateAgent only steers when there are at least two
  // corners.
  if (corners.empty()) corners = {st.pos, V(st.corridor.getTarget())};
  st.path.Set(st.status, std::move(corners));
  st.remaining = st.path.length();
}

// Nearby moves slide along the surface, far ones are placed anew. With a move of 3, the agent
// walks; ending within 0.5 of the point is enough, otherwise a small box around the point is
// searched for other mesh. With a move of 8, walking is skipped and the full query extents are
// used. If nothing is found, the agent stays where it is.
void NavSystem::MoveAgentTo(NavMeshAgent& a, const Vec3& p) {
  NavAgentState& st = a.state();
  if (!st.placed || !query_) return;
  const dtQueryFilter f = Filter(a.areaMask());
  Vec3 extents = NavMesh::kQueryExtents;
  if (HorizontalDistance(st.pos, p) <= kFarMove) {
    st.corridor.movePosition(F(p), query_, &f);
    st.pos = V(st.corridor.getPos());
    st.cornersDirty = true;
    if (HorizontalDistance(st.pos, p) <= kFollowTolerance) return;
    // Blocked on the way: only a point standing on other mesh (over a gap, say) moves it
    // there; pushed into a wall it stays at the wall.
    extents = Vec3(kFollowTolerance, settings.agentClimb + 0.1f, kFollowTolerance);
  }
  // Too far to walk there along the surface: place it anew.
  Vec3 snapped = p;
  const dtPolyRef ref = Nearest(p, f, &snapped, extents);
  if (!ref) return;
  st.corridor.reset(ref, F(snapped));
  st.pos = snapped;
  st.hasPath = false;
  st.cornersDirty = true;
  if (st.hasDestination) st.pending = true;
}

void NavSystem::AfterMeshChange() {
  std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
  for (auto& r : agents_) {
    NavMeshAgent& a = *r;
    NavAgentState& st = a.state();
    // An agent that does not drive its transform may be far from it, so its simulated position is
    // kept. This must be read before placed is cleared below.
    const Vec3 from = st.placed && !a.updatePosition() ? st.pos : a.transform().position();
    st.placed = false;
    st.hasPath = false;
    st.path.ClearCorners();
    if (!mesh_) continue;
    if (PlaceAgent(a, from) && st.hasDestination) PlanAgent(a);
  }
}

void NavSystem::FrameUpdate(float dt) {
  Ready();
  std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
  if (!mesh_) return;
  // Looping over a copy keeps the iteration valid if agents_ changes during an update.
  const auto agents = agents_;
  for (auto& r : agents)
    if (NavMeshAgent* a = r.get(); a && a->isActiveAndEnabled()) UpdateAgent(*a, dt);
}

// The order matters: placement and outside moves can mark the path as pending, planning needs the
// resulting position, and steering needs fresh corners and remaining distance.
void NavSystem::UpdateAgent(NavMeshAgent& a, float dt) {
  NavAgentState& st = a.state();
  Transform& tr = a.transform();
  if (!st.placed) {
    if (!PlaceAgent(a, tr.position())) {
      st.velocity = st.desiredVelocity = Vec3(0);
      return;
    }
    st.hasPoseVersion = false;
  }
  // Follow the transform when something else moved it.
  if (a.updatePosition() && st.hasPoseVersion && tr.poseVersion() != st.writtenPose) MoveAgentTo(a, tr.position());
  if (st.pending) PlanAgent(a);
  if (st.cornersDirty) RefreshAgentPath(a);

  // Desired velocity towards the next corner.
  Vec3 desired(0);
  const auto& corners = st.path.corners();
  if (st.hasPath && !a.isStopped() && corners.size() >= 2 && st.remaining > a.stoppingDistance()) {
    Vec3 next = corners.back();
    // Corner 0 is the start of the path. Corners within 0.01 horizontally count as reached, which
    // also avoids steering by a near-zero direction.
    for (size_t i = 1; i < corners.size(); ++i)
      if (HorizontalDistance(corners[i], st.pos) > 0.01f) {
        next = corners[i];
        break;
      }
    float sp = a.speed();
    // The highest speed from which the agent can still brake in time, from v² = 2ad: acceleration
    // 8 with 1 unit left gives √16 = 4. The condition above keeps the root's argument positive for
    // a positive acceleration.
    if (a.autoBraking()) sp = std::min(sp, std::sqrt(2.0f * a.acceleration() * (st.remaining - a.stoppingDistance())));
    desired = Normalized(next - st.pos) * sp;
  }
  st.desiredVelocity = desired;
  st.velocity = MoveTowards(st.velocity, desired, a.acceleration() * std::max(dt, 0.0f));

  // A zero dt must not get in here, because the velocity is later divided by it.
  if (dt > 0 && SqrMagnitude(st.velocity) > 0) {
    const Vec3 step = st.velocity * dt;
    const Vec3 old = st.pos;
    bool arrived = false;
    Vec3 wanted = st.pos + step;
    // With 0.05 left and a step of 0.08, the target becomes the last corner and the velocity ends
    // at zero.
    if (st.hasPath && !corners.empty() && Magnitude(step) >= st.remaining) {
      wanted = corners.back();  // never overshoot the end of the path
      arrived = true;
    }
    const dtQueryFilter f = Filter(a.areaMask());
    st.corridor.movePosition(F(wanted), query_, &f);
    st.pos = V(st.corridor.getPos());
    // Taken from the distance really covered, so an agent held back by a wall loses the blocked
    // part of its speed.
    st.velocity = arrived ? Vec3(0) : (st.pos - old) / dt;
    RefreshAgentPath(a);
  }

  if (a.updateRotation()) {
    // Turns only about the vertical axis. Below a horizontal speed of 0.001 (squared, 1e-6) the
    // direction is too weak to face, so the rotation is kept.
    const Vec3 h(st.velocity.x, 0, st.velocity.z);
    if (SqrMagnitude(h) > 1e-6f)
      tr.SetRotation(RotateTowards(tr.rotation(), LookRotation(h), a.angularSpeed() * std::max(dt, 0.0f)));
  }
  if (a.updatePosition()) {
    tr.SetPosition(st.pos);
    // Read after the writes above, so the agent's own changes do not look like an outside move in
    // the next frame.
    st.writtenPose = tr.poseVersion();
    st.hasPoseVersion = true;
  }
}

}  // namespace eng
