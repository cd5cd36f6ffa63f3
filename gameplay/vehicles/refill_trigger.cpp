/*
 * Sorts whatever enters the station into three cases: the helicopter and the on-foot character
 * only get a hint text, while a collider tagged Player opens the fuel panel if a vehicle is being
 * driven. That last case sets isCollected, which turns away later entries. It also takes one panel
 * registration from AutoCallManager, and holdsPanel_ remembers it so that ReleasePanel gives it
 * back a single time.
 */
#include "gameplay/vehicles/refill_trigger.h"

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "characters/player/third_person_controller.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

void RefillTrigger::Start() {
  gameManager = GameManager::instance();
  if (eng::Transform* parent = transform().parent()) visualsRoot = &parent->gameObject();
  if (!gameManager) {
    eng::Log::Error("GameManager instance not found!");
    SetEnabled(false);
  }
}

void RefillTrigger::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || isCollected) return;
  // The component tests come before the tag test, so a helicopter or walking character that also
  // carries the Player tag stops at its hint and does not reach the refuel steps.
  if (other.GetComponentInParent<Rotavel::HelicopterController>()) {
    if (gm->ChangeVehicleText && !gm->ChangeVehicleText->activeSelf()) gm->ChangeVehicleText->SetActive(true);
    return;
  }
  if (other.GetComponentInParent<Ostrim::ThirdPersonController>()) {
    if (gm->BringVehicleText && !gm->BringVehicleText->activeSelf()) gm->BringVehicleText->SetActive(true);
    return;
  }
  if (!other.gameObject().CompareTag("Player") || !gm->CurrentPlayerVehicle) return;
  // holdsPanel_ is set only when a manager took the registration, so ReleasePanel cannot close one
  // that was never opened.
  if (AutoCallManager* calls = AutoCallManager::Instance()) {
    calls->RegisterPanelOpen();
    holdsPanel_ = true;
  }
  isCollected = true;
  originalTimeScale = eng::Time::timeScale();
  gm->ShowFuelPanel();
  gm->servingStation = this;
  gm->SetFuelComponents(visualsRoot.get(), particle.get());
  gm->RestoreFuelParticle();
  eng::Log::Infof("[RefillTrigger] '{}' serves the driven vehicle", gameObject().name());
  if (visualsRoot) visualsRoot->SetActive(false);
}

void RefillTrigger::OnTriggerExit(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm) return;
  if (other.gameObject().CompareTag("Player") || !gm->CurrentPlayerVehicle) ReleasePanel();
}

void RefillTrigger::ReleasePanel() {
  if (!holdsPanel_) return;
  // Cleared before the close call, so a second release returns above and the registrations stay
  // balanced.
  holdsPanel_ = false;
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->RegisterPanelClose();
}
