/*
 * Drives one actor through a patrol that turns, for good, into taking cover and aiming once the
 * enemy is seen. Update works out the sight first, then picks the cover point a single time, and
 * from then on returns before reaching the patrol code.
 */
#include "content/characters/actors_drill.h"

#include <cmath>

#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/waypoints.h"
#include "characters/motor/character_motor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace content {

void ActorsDrill::Update() {
  auto* actor = GetComponent<Ostrim::Actor>();
  Ostrim::BaseActor* enemy = Enemy.get();
  if (!actor || !actor->IsAlive()) return;
  const eng::Vec3 p = transform().position();

  const bool sees = enemy && enemy->IsAlive() &&
                    Ostrim::AIUtil::IsInSight(*actor, enemy->TopPosition(), ViewDistance, FieldOfView, 1);
  // Logs only on a change, so a steady view of the enemy does not print a line each frame.
  if (sees != sees_) {
    sees_ = sees;
    if (sees)
      eng::Log::Infof("[{}] {:.2f} sees '{}' {:.1f} m away", gameObject().name(), eng::Time::time(),
                      enemy->gameObject().name(), eng::Distance(p, enemy->transform().position()));
    else
      eng::Log::Infof("[{}] {:.2f} loses sight of its enemy", gameObject().name(), eng::Time::time());
  }

  // alerted_ is never cleared here, so losing sight later does not resume the patrol. Without a
  // cover target the actor keeps patrolling even while it sees the enemy.
  if (sees && !alerted_ && CoverTarget) {
    alerted_ = true;
    // The middle part of the cover's face nearest to the actor.
    coverPoint_ = CoverTarget->ClosestPointTo(p, 0.8f, 0.35f);
    // Stand just off the obstacle's face, where the navigation mesh reaches.
    coverPoint_ -= CoverTarget->Forward() * 0.4f;
    eng::Log::Infof("[{}] {:.2f} runs for cover at '{}', to ({:.1f}, {:.1f}, {:.1f})", gameObject().name(),
                    eng::Time::time(), CoverTarget->gameObject().name(), coverPoint_.x, coverPoint_.y, coverPoint_.z);
  }

  if (alerted_) {
    if (!actor->GetCover()) {
      // Distance is measured on the ground plane, so a height difference between the point and the
      // actor cannot keep it from arriving.
      if (std::hypot(p.x - coverPoint_.x, p.z - coverPoint_.z) > 0.3f) actor->InputMoveTo(coverPoint_, 1);
      else {
        // The last steps to the face go straight, off the navigation mesh's margin.
        actor->InputMovement(Ostrim::CharacterMovement(CoverTarget->Forward(), 0.5f, 0));
        actor->InputTakeCover();
      }
    } else if (enemy) {
      actor->InputAim(enemy->TopPosition());
    }
    return;
  }

  // Patrol: walk the points, pausing at each.
  auto* route = GetComponent<Ostrim::Waypoints>();
  if (!route || route->Points.empty()) return;
  if (pause_ > 0) {
    pause_ -= eng::Time::deltaTime();
    return;
  }
  // The modulo keeps the index in range even if the list has become shorter since the last frame.
  const Ostrim::Waypoint& w = route->Points[static_cast<size_t>(point_) % route->Points.size()];
  if (std::hypot(w.Position.x - p.x, w.Position.z - p.z) < 0.4f) {
    pause_ = w.Pause;
    // Moves on as the pause starts, so the walk resumes toward the next point; with two points the
    // index goes 0, 1, 0.
    point_ = (point_ + 1) % static_cast<int>(route->Points.size());
    return;
  }
  actor->InputMoveTo(w.Position, w.Run ? 1.0f : 0.5f);
}

}  // namespace content
