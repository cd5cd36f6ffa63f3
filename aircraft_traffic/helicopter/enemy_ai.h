#pragma once
// A ground enemy: patrols its points on the navigation mesh, and while the helicopter is
// within Range tracks it with the turret and fires a missile at it every Firing_Interval.
// Broken up at its death: the pieces fall loose, the radar forgets it, and it goes 6 s later.
//
// Patrol: a decision every DecisionPeriod (the first one at the first frame) walks to a random
// patrol point on a coin flip when no point is being walked to; arriving within the agent's
// stopping distance stops it there. Engaged, it neither arrives nor decides. Dead, it does
// nothing but wait to go.
//
// GetDamage is virtual so that tests of the weapons can stand their own targets in.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"

namespace Rotavel {

class EnemyAI : public eng::Component {
  ENG_COMPONENT(EnemyAI)
 public:
  EnemyAI() = default;
  EnemyAI(const EnemyAI&) = default;

  int Health = 100;
  bool isExploded = false;
  float Range = 200;  // engaged strictly below this distance to the helicopter

  float Firing_Interval = 5;  // seconds
  float LastFiring_Time = 0;
  eng::Ref<eng::GameObject> EnemyMissile;  // template
  eng::Ref<eng::Transform> Firing_Point;
  eng::Ref<eng::Transform> MissileLauncher;  // the turret
  float Accuracy = 5;  // the aim strays up to 10 - Accuracy on each axis

  eng::Ref<eng::GameObject> SpritePointer;  // a marker, hidden at death
  eng::Ref<eng::Collider> MainCollider;
  std::vector<eng::Ref<eng::Collider>> colliders;  // the pieces, enabled at death

  bool isPatrolling = false;
  std::vector<eng::Ref<eng::Transform>> PatrollingPoints;
  eng::Ref<eng::Transform> target;  // the patrol point walked to
  float LastTimeDecision = -31;
  float DecisionPeriod = 30;  // seconds
  eng::Ref<eng::NavMeshAgent> agent;

  static constexpr float kMissileImpulse = 120;
  static constexpr float kAimAbove = 5;

  virtual void GetDamage(int damage);

  void Start() override;
  void Update() override;

 protected:
  void Fire();
  void Follow();
  void BreakUp();
};

}  // namespace Rotavel
