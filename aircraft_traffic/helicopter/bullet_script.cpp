/*
 * Gives the round a time limit at its start, then lets the first collision that counts end it
 * sooner. That collision spawns the effect, acts on what was hit according to its tag, and removes
 * the round.
 */
#include "aircraft_traffic/helicopter/bullet_script.h"

#include "aircraft_traffic/helicopter/enemy_ai.h"
#include "engine/physics/physics.h"

namespace Rotavel {

namespace {
constexpr float kLifetime = 3;
constexpr float kKnockForce = 10;
constexpr float kKnockRadius = 1;
constexpr float kKnockUpward = 1;
constexpr float kLooseDebrisLifetime = 10;
}  // namespace

void BulletScript::Start() { eng::Destroy(&gameObject(), kLifetime); }

void BulletScript::OnCollisionEnter(const eng::Collision& c) {
  if (!c.collider || c.collider->CompareTag("Helicopter")) return;
  const eng::Vec3 here = transform().position();
  if (explosionPrefab) eng::Instantiate(*explosionPrefab, here, eng::FromEuler(-90, 0, 0));
  if (c.collider->CompareTag("Collapsable")) {
    if (auto* body = c.collider->GetComponent<eng::Rigidbody>()) {
      // Forces do not move a kinematic body, so it is released before the push.
      body->SetIsKinematic(false);
      body->SetUseGravity(true);
      body->AddExplosionForce(kKnockForce, here, kKnockRadius, kKnockUpward);
      eng::Destroy(&body->gameObject(), kLooseDebrisLifetime);
    }
  } else if (c.collider->CompareTag("Enemy")) {
    if (auto* enemy = c.collider->GetComponent<EnemyAI>()) enemy->GetDamage(DamagePower);
  }
  // Reached for other tags too, so a plain wall also ends the round.
  eng::Destroy(&gameObject());
}

}  // namespace Rotavel
