#pragma once
// A missile, the player's or (isEnemyMissile) a ground enemy's.
//
// Its collider wakes 0.1 s after launch; it lives 4 s, or 6 s without gravity when the
// player's missiles aim themselves. A self-aiming player missile turns each physics step
// toward the enemy nearest its nose within detectionRange and maxAutoAimingAngle, and flies
// at 120 m/s along its nose. A player missile that hits the ground or an enemy damages every
// enemy collider within 15; one that hits a "Collapsable" object throws every body within 10;
// anything else only shows the explosion, and it flies on. An enemy missile counts only the
// ground and the helicopter, which it damages.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace Rotavel {

class MissileScript : public eng::Component {
  ENG_COMPONENT(MissileScript)
 public:
  MissileScript() = default;
  MissileScript(const MissileScript&) = default;

  eng::Ref<eng::GameObject> explosionPrefab;  // template
  int DamagePower = 25;
  eng::Ref<eng::Transform> particle_following;  // the smoke trail
  bool isEnemyMissile = false;
  eng::Ref<eng::Collider> collider;  // off in the template, on 0.1 s after launch
  float detectionRange = 80;
  float maxAutoAimingAngle = 45;  // degrees
  float rotationSpeedForAutoAiming = 5;
  eng::Ref<eng::Rigidbody> rigidbody;

  static constexpr float kSpeed = 120;
  static constexpr float kSplashRadius = 15;
  static constexpr float kCollapseRadius = 10;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const eng::Collision& c) override;

 private:
  bool Homing() const;
  eng::Routine Arm();
  void DetachTrail();
  void SpawnExplosion();
};

}  // namespace Rotavel
