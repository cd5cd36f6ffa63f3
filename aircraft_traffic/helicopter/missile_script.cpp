/*
 * Flies a missile from launch to impact. Start settles gravity and starts the Arm routine, which
 * enables the collider and schedules the missile's end; FixedUpdate can steer from the first step.
 * OnCollisionEnter picks the outcome by the tag of what was hit, and its branches share
 * SpawnExplosion. Homing() is asked afresh at launch, at arming and in each physics step, so the
 * manager's setting still governs steering while the missile is in the air.
 */
#include "aircraft_traffic/helicopter/missile_script.h"

#include <vector>

#include "aircraft_traffic/helicopter/enemy_ai.h"
#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"

namespace Rotavel {

namespace {
constexpr float kArmDelay = 0.1f;
constexpr float kLifetime = 4;
constexpr float kHomingLifetime = 6;
constexpr float kCollapseForce = 100;
constexpr float kCollapseUpward = 3;
constexpr float kLooseDebrisLifetime = 10;

// Without a manager, missiles do not aim themselves.
bool AutoAim() {
  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  return m && m->MissilesAutoAim;
}
}  // namespace

bool MissileScript::Homing() const { return !isEnemyMissile && AutoAim(); }

void MissileScript::Start() {
  if (Homing() && rigidbody) rigidbody->SetUseGravity(false);
  StartRoutine(Arm());
}

// The lifetime starts counting after the arming delay: 0.1 + 4 = 4.1 s from Start for a plain
// missile, 0.1 + 6 = 6.1 s for a self-aiming one.
eng::Routine MissileScript::Arm() {
  co_await eng::Wait(kArmDelay);
  if (collider) collider->SetEnabled(true);
  eng::Destroy(&gameObject(), Homing() ? kHomingLifetime : kLifetime);
}

void MissileScript::FixedUpdate() {
  if (!Homing() || !rigidbody) return;
  const eng::Vec3 here = rigidbody->position();
  const eng::Vec3 nose = rigidbody->transform().forward();
  eng::Collider* best = nullptr;
  // Starting from the limit makes one comparison do both jobs: with 45 degrees, enemies at 50 and
  // 45 are refused, one at 30 is taken, and a later one at 20 replaces it.
  float bestAngle = maxAutoAimingAngle;
  for (eng::Collider* c : eng::Physics::OverlapSphere(here, detectionRange)) {
    if (!c->CompareTag("Enemy")) continue;
    const float angle = eng::Angle(nose, c->transform().position() - here);
    if (angle < bestAngle) {
      bestAngle = angle;
      best = c;
    }
  }
  if (best) {
    const eng::Quat look = eng::LookRotation(best->transform().position() - here);
    // A fraction of the remaining turn per step, 5 x 0.02 = 0.1 if the step is 0.02 s, so the
    // missile curves in rather than snapping round.
    rigidbody->SetRotation(eng::Slerp(rigidbody->rotation(), look, rotationSpeedForAutoAiming * eng::Time::fixedDeltaTime()));
  }
  rigidbody->SetVelocity(rigidbody->transform().forward() * kSpeed);
}

void MissileScript::SpawnExplosion() {
  if (explosionPrefab) eng::Instantiate(*explosionPrefab, transform().position(), eng::QuatIdentity());
}

void MissileScript::DetachTrail() {
  if (!particle_following) return;
  eng::Transform& trail = *particle_following;
  // Has to happen before the missile is destroyed, or the smoke would vanish with its parent.
  trail.SetParent(nullptr, true);
  // The smoke fades where it is and then goes, rather than staying in the scene for good.
  float fade = 0;
  for (eng::ParticleSystem* ps : trail.gameObject().GetComponentsInChildren<eng::ParticleSystem>(true)) {
    ps->Stop(false);
    fade = std::max(fade, ps->main.startLifetime);
  }
  eng::Destroy(&trail.gameObject(), fade);
  particle_following = nullptr;
}

void MissileScript::OnCollisionEnter(const eng::Collision& c) {
  eng::Collider* other = c.collider;
  if (!other) return;
  const eng::Vec3 here = transform().position();
  if (isEnemyMissile) {
    const bool helicopter = other->CompareTag("Helicopter");
    if (!helicopter && !other->CompareTag("Ground")) return;
    SpawnExplosion();
    DetachTrail();
    if (helicopter) {
      if (HelicopterController* heli = HelicopterController::Instance()) heli->GetDamage(DamagePower);
    }
    eng::Destroy(&gameObject());
    return;
  }
  if (other->CompareTag("Helicopter")) return;
  SpawnExplosion();
  if (other->CompareTag("Ground") || other->CompareTag("Enemy")) {
    DetachTrail();
    // Once per enemy collider in reach: an enemy with several colliders takes several hits.
    for (eng::Collider* near : eng::Physics::OverlapSphere(here, kSplashRadius)) {
      if (!near->CompareTag("Enemy")) continue;
      if (auto* enemy = near->GetComponent<EnemyAI>()) enemy->GetDamage(DamagePower);
    }
    eng::Destroy(&gameObject());
  } else if (other->CompareTag("Collapsable")) {
    for (eng::Collider* near : eng::Physics::OverlapSphere(here, kCollapseRadius)) {
      // The blast throws loose things, not the helicopter that fired it nor the missile.
      if (near->CompareTag("Helicopter") || near->transform().IsChildOf(transform())) continue;
      auto* body = near->GetComponent<eng::Rigidbody>();
      if (!body) continue;
      // A kinematic body ignores forces, so it is released before the blast is applied.
      body->SetIsKinematic(false);
      body->SetUseGravity(true);
      body->AddExplosionForce(kCollapseForce, here, kCollapseRadius, kCollapseUpward);
      eng::Destroy(&body->gameObject(), kLooseDebrisLifetime);
    }
    eng::Destroy(&gameObject());
  }
}

}  // namespace Rotavel
