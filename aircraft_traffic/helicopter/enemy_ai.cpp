/*
 * Runs the enemy from frame to frame: Update either engages the helicopter through Fire and Follow
 * or goes on with the patrol, and never does both in one frame. Target links the patrol steps, as
 * arrival clears it and a decision sets it again. GetDamage is the way into BreakUp, whose
 * isExploded flag then stops the patrol and a second break-up.
 */
#include "aircraft_traffic/helicopter/enemy_ai.h"

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/radar_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

namespace Rotavel {

namespace {
constexpr float kPieceLifetime = 5;
constexpr float kWreckLifetime = 6;

float Now() { return static_cast<float>(eng::Time::time()); }
}  // namespace

void EnemyAI::Start() { agent = GetComponent<eng::NavMeshAgent>(); }

void EnemyAI::Update() {
  HelicopterController* heli = HelicopterController::Instance();
  if (heli && Health >= 1 &&
      eng::Distance(heli->transform().position(), transform().position()) < Range) {
    Fire();
    Follow();
    return;
  }
  // A wreck neither arrives nor decides: it stays where it broke up.
  if (isExploded) return;

  if (isPatrolling && target && agent &&
      eng::Distance(transform().position(), target->position()) <= agent->stoppingDistance()) {
    // An empty target is what allows a later decision to choose a new point.
    target = nullptr;
    agent->Stop();
  }

  const float now = Now();
  // At time 0 the starting value gives 0 > -31 + 30, so the first frame decides. The clock
  // restarts even when the coin flip fails, so the next chance is a full period later.
  if (now > LastTimeDecision + DecisionPeriod) {
    LastTimeDecision = now;
    if (isPatrolling && !target && eng::Random::Range(0, 2) == 1 && !PatrollingPoints.empty()) {
      eng::Transform* point = PatrollingPoints[static_cast<size_t>(
          eng::Random::Range(0, static_cast<int>(PatrollingPoints.size())))].get();
      if (point) {
        target = point;
        if (agent) {
          agent->SetDestination(point->position());
          // Our agents stay stopped until told otherwise; the one stopped at its last point
          // must walk again.
          agent->Resume();
        }
      }
    }
  }
}

void EnemyAI::Fire() {
  const float now = Now();
  if (now < LastFiring_Time + Firing_Interval) return;
  // Stamped before the checks below, so an attempt that lacks a template or firing point also uses
  // up the interval.
  LastFiring_Time = now;
  HelicopterController* heli = HelicopterController::Instance();
  if (!EnemyMissile || !Firing_Point || !heli) return;
  // Accuracy 5 strays up to 5 m on each axis, and 10 not at all. Height is also raised by
  // kAimAbove, so at 5 the aim lies 0 to 10 m above the helicopter's position.
  const float spread = 10 - Accuracy;
  const eng::Vec3 aim = heli->transform().position() +
                        eng::Vec3(eng::Random::Range(-spread, spread), kAimAbove + eng::Random::Range(-spread, spread),
                                  eng::Random::Range(-spread, spread));
  const eng::Vec3 from = Firing_Point->position();
  eng::GameObject& missile = eng::Instantiate(*EnemyMissile, from, eng::QuatIdentity());
  missile.transform().SetRotation(eng::LookRotation(aim - from));
  if (auto* body = missile.GetComponentInChildren<eng::Rigidbody>(true)) {
    // The body gets the new rotation as well, so that physics and transform agree before the
    // impulse.
    body->SetRotation(missile.transform().rotation());
    body->AddForce(missile.transform().forward() * kMissileImpulse, eng::ForceMode::Impulse);
  }
  eng::Log::Infof("[Enemy] {} fires at the helicopter ({:.0f} m)", gameObject().name(), eng::Distance(from, aim));
}

void EnemyAI::Follow() {
  HelicopterController* heli = HelicopterController::Instance();
  if (!MissileLauncher || !heli) return;
  const eng::Vec3 to = heli->transform().position() - MissileLauncher->position();
  // A direction of almost no length has no rotation to look along.
  if (eng::SqrMagnitude(to) < 1e-6f) return;
  // Turns by a share of the remaining angle: a 0.02 s frame covers 2 % of it, so the turret slows
  // as it lines up.
  MissileLauncher->SetRotation(eng::Slerp(MissileLauncher->rotation(), eng::LookRotation(to), eng::Time::deltaTime()));
}

void EnemyAI::GetDamage(int damage) {
  Health -= damage;
  // Health keeps falling on a wreck, but the flag lets only the first fatal hit go on.
  if (Health > 0 || isExploded) return;
  BreakUp();
}

void EnemyAI::BreakUp() {
  isExploded = true;
  if (SpritePointer) SpritePointer->SetActive(false);
  // As a trigger the main collider no longer blocks the pieces enabled next.
  if (MainCollider) MainCollider->isTrigger = true;
  for (auto& c : colliders)
    if (c) c->SetEnabled(true);
  if (agent) agent->Stop();  // a wreck does not walk on
  for (eng::Rigidbody* body : GetComponentsInChildren<eng::Rigidbody>(true)) {
    body->SetUseGravity(true);
    // Must precede the force and torque, which a kinematic body would ignore.
    body->SetIsKinematic(false);
    body->AddExplosionForce(static_cast<float>(eng::Random::Range(5, 20)), body->position(),
                            static_cast<float>(eng::Random::Range(5, 15)), static_cast<float>(eng::Random::Range(2, 4)),
                            eng::ForceMode::Impulse);
    body->AddRelativeTorque(eng::Vec3(static_cast<float>(eng::Random::Range(-5, 5)),
                                      static_cast<float>(eng::Random::Range(-5, 5)),
                                      static_cast<float>(eng::Random::Range(-5, 5))),
                            eng::ForceMode::Impulse);
    eng::Destroy(&body->gameObject(), kPieceLifetime);
  }
  if (RadarSystem* radar = RadarSystem::Instance()) radar->RemoveTarget(&gameObject());
  // One second longer than the pieces, which are timed to go first.
  eng::Destroy(&gameObject(), kWreckLifetime);
  eng::Log::Infof("[Enemy] {} destroyed", gameObject().name());
}

}  // namespace Rotavel
