/*
 * Moves a prop between standing and knocked. Standing means visible, collidable, kinematic and
 * without gravity, which ResetState restores both at Awake and after a respawn. A strong enough
 * hit during a mission hands the body to physics and starts HideAndRespawn, which hides it, puts
 * it back at the pose stored in Awake and resets it. hit stays true for that whole cycle, so
 * further collisions are ignored and two routines do not overlap.
 */
#include "gameplay/world/destroyable_vehicle_prop.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

void DestroyableVehicleProp::Awake() {
  rb = GetComponent<eng::Rigidbody>();
  col = GetComponent<eng::Collider>();
  rend = GetComponent<eng::Renderer>();
  startPos = transform().position();
  startRot = transform().rotation();
  ResetState();
}

void DestroyableVehicleProp::ResetState() {
  hit = false;
  if (rend) rend->SetEnabled(true);
  if (col) col->SetEnabled(true);
  if (rb) {
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
  }
}

void DestroyableVehicleProp::OnCollisionEnter(const eng::Collision& collision) {
  if (hit) return;
  GameManager* gm = GameManager::instance();
  const bool byPlayer = collision.collider && collision.collider->CompareTag("Player");
  const bool driving = gm && gm->CurrentPlayerVehicle;
  if (!byPlayer && !driving) return;
  // A relative speed of exactly 12 m/s passes with the default threshold, 11.9 does not. Outside a
  // mission the prop stays fixed however hard the hit.
  if (glm::length(collision.relativeVelocity) < minHitForce || !gm || !gm->isMissionStarted) return;
  hit = true;
  if (rb) {
    // Forces have no effect on a kinematic body, so it must become dynamic before the two impulses
    // below.
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
    // The push grows with the impact: 15 m/s with a hitForce of 3 gives an impulse of 45 along the
    // relative velocity.
    rb->AddForce(collision.relativeVelocity * hitForce, eng::ForceMode::Impulse);
    rb->AddTorque(eng::Random::insideUnitSphere() * hitForce, eng::ForceMode::Impulse);
  }
  eng::Log::Info("[Prop] " + gameObject().name() + " knocked away");
  StartRoutine(HideAndRespawn());
}

eng::Routine DestroyableVehicleProp::HideAndRespawn() {
  co_await eng::Wait(hideDelay);
  if (rend) rend->SetEnabled(false);
  if (col) col->SetEnabled(false);
  if (rb) {
    rb->SetVelocity(eng::Vec3(0));
    rb->SetAngularVelocity(eng::Vec3(0));
  }
  // The first wait is already spent, so with the defaults 5 - 2 = 3 s remain.
  co_await eng::Wait(respawnDelay - hideDelay);
  transform().SetPositionAndRotation(startPos, startRot);
  ResetState();
  eng::Log::Info("[Prop] " + gameObject().name() + " back in place");
}
