/*
 * Pays for a pickup on its first qualifying touch. Start finds the collider, visuals and
 * controller that OnTriggerEnter relies on; OnTriggerEnter then pays, passes itself to the
 * controller through SetComponents and switches its collider and visuals off.
 */
#include "gameplay/activities/cash_pickup.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "gameplay/activities/activity_common.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

void CashPickup::Start() {
  triggerCollider = GetComponent<eng::Collider>();
  // The visuals are the parent object; a pickup without a parent keeps whatever visualsRoot
  // already holds.
  if (eng::Transform* parent = transform().parent()) visualsRoot = &parent->gameObject();
  activities::FindGameManager(*this, gameManager);
}

void CashPickup::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || !enabled() || isCollected) return;
  if (gm->ShowVehicleNotice(other)) return;
  if (!activities::DrivenCar(*gm, other)) return;
  // Set before paying, so a second "Player" collider entering afterwards stops at the first test
  // and is not paid again.
  isCollected = true;
  if (isStuntCash) {
    GameManager::AddCoins(kStuntCash);
    eng::Log::Infof("[Cash] stunt cash +{} (cash {})", kStuntCash, activities::Cash());
  } else {
    eng::Time::SetTimeScale(kSlowScale);
    Reward();
    gm->Show2X_Btn();
  }
  if (eng::ParticleSystem* coins = gm->Cashparticle.get()) coins->Play();
  if (triggerCollider) triggerCollider->SetEnabled(false);
  gm->SetComponents(this);
  gm->RestoreCashParticle();
  if (visualsRoot) visualsRoot->SetActive(false);
}

void CashPickup::Reward() {
  GameManager::AddCoins(kCash);
  eng::Log::Infof("[Cash] pickup +{} (cash {}, time scale {:.2f})", kCash, activities::Cash(), eng::Time::timeScale());
}
