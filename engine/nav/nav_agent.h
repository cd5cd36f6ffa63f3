#pragma once
// A component that walks its object along paths on the navigation mesh.
//
// Placement: while enabled the agent is placed on the mesh at its transform's position (the
// nearest point within NavMesh::kQueryExtents); isOnNavMesh tells whether that worked. It is
// retried each frame and after every bake while it fails.
//
// Movement runs in the navigation system's frame update (after the components' Update):
//  - a destination set since the last update is planned at the start of the next one, once
//    however often it was set (pathPending until then; the old path is followed meanwhile);
//  - the desired velocity points at the next corner at `speed`; it is zero when stopped, with
//    no path, or once the remaining distance is within stoppingDistance. With autoBraking the
//    speed is also capped so the agent can brake (at `acceleration`) to rest at that distance;
//  - the velocity turns towards the desired velocity by at most acceleration * dt;
//  - the move is constrained to the mesh surface; an agent never passes its path's end (it
//    stops there);
//  - with updatePosition the transform follows; with updateRotation it yaws towards the
//    horizontal velocity at angularSpeed (degrees per second).
// Moving the transform from outside (e.g. a parent moved) moves the agent there along the
// mesh. Where that is blocked, the agent is re-placed (and re-plans) only if the new point
// stands on the mesh (across a gap, say); pushed into a wall it stays at the wall. A jump of
// more than 5 m re-places it like Warp, keeping its destination. With updatePosition off the
// transform is left alone and nextPosition is the simulated position.
// isStopped is independent of destinations: SetDestination does not resume a stopped agent.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

enum class ObstacleAvoidanceType {
  NoObstacleAvoidance = 0,
  LowQualityObstacleAvoidance = 1,
  MedQualityObstacleAvoidance = 2,
  GoodQualityObstacleAvoidance = 3,
  HighQualityObstacleAvoidance = 4,
};

class NavSystem;
struct NavAgentState;

class NavMeshAgent final : public Component {
  ENG_COMPONENT(NavMeshAgent)
  NavMeshAgent();
  NavMeshAgent(const NavMeshAgent& o);
  ~NavMeshAgent() override;

  void OnEnable() override;
  void OnDisable() override;

  // --- configuration ---
  float speed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v < 0 ? 0 : v; }
  float angularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float v) { angularSpeed_ = v < 0 ? 0 : v; }
  float acceleration() const { return acceleration_; }
  void SetAcceleration(float v) { acceleration_ = v < 0 ? 0 : v; }
  float stoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float v) { stoppingDistance_ = v < 0 ? 0 : v; }
  bool autoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool b) { autoBraking_ = b; }
  float radius() const { return radius_; }
  void SetRadius(float v) { radius_ = v < 0 ? 0 : v; }
  float height() const { return height_; }
  void SetHeight(float v) { height_ = v < 0 ? 0 : v; }
  // Changing the mask re-plans the current destination.
  int areaMask() const { return areaMask_; }
  void SetAreaMask(int mask);
  // Stored for the avoidance settings of scene data; agents do not steer around each other.
  ObstacleAvoidanceType obstacleAvoidanceType() const { return avoidance_; }
  void SetObstacleAvoidanceType(ObstacleAvoidanceType t) { avoidance_ = t; }
  int avoidancePriority() const { return avoidancePriority_; }
  void SetAvoidancePriority(int p) { avoidancePriority_ = Clamp(p, 0, 99); }
  bool updatePosition() const { return updatePosition_; }
  // Switching it back on moves the transform to nextPosition.
  void SetUpdatePosition(bool b);
  bool updateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool b) { updateRotation_ = b; }

  // --- destination and path ---
  // Requests a path to target; false (nothing changes) when the agent is not on the mesh or
  // the target is not near it.
  bool SetDestination(const Vec3& target);
  // The requested destination snapped to the mesh; the agent's position without a path; an
  // infinite vector off the mesh.
  Vec3 destination() const;
  // Forgets the path and the destination.
  void ResetPath();
  bool hasPath() const;
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  // The current path: corners from the agent's position to the path's end.
  const NavMeshPath& path() const;
  // Distance along the path to its end; 0 without a path, infinite while a first path is
  // pending.
  float remainingDistance() const;

  // --- motion ---
  bool isStopped() const { return isStopped_; }
  void SetIsStopped(bool s) { isStopped_ = s; }
  void Stop() { isStopped_ = true; }
  void Resume() { isStopped_ = false; }
  Vec3 desiredVelocity() const;
  Vec3 velocity() const;
  // Overrides the current velocity (steering continues from it).
  void SetVelocity(const Vec3& v);
  // The simulated position (equals the transform's with updatePosition).
  Vec3 nextPosition() const;
  // Moves the simulated position towards p along the mesh.
  void SetNextPosition(const Vec3& p);
  // Places the agent at the mesh point nearest to p; drops the path. False when p is not near
  // the mesh (the agent is left as it was).
  bool Warp(const Vec3& p);
  bool isOnNavMesh() const;

  // Engine side: the run-time state (made on first use).
  NavAgentState& state() const;

 private:
  float speed_ = 3.5f;
  float angularSpeed_ = 120.0f;
  float acceleration_ = 8.0f;
  float stoppingDistance_ = 0.0f;
  bool autoBraking_ = true;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int areaMask_ = NavMesh::AllAreas;
  ObstacleAvoidanceType avoidance_ = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  int avoidancePriority_ = 50;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  bool isStopped_ = false;
  mutable Transient<std::unique_ptr<NavAgentState>> state_;
};

}  // namespace eng
