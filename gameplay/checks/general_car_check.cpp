/*
 * Offers the car-check button while the player's character is in a parked car's trigger, and
 * answers whether a chosen violation applies. Once isCheckedCompletely is set, both trigger
 * handlers do nothing.
 */
#include "gameplay/checks/general_car_check.h"

#include "characters/player/third_person_controller.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"

// With only isWrongDirection set, WrongDirection answers true, NoParkingZone false, and None,
// which takes the default branch, false.
bool GeneralCarCheck::EvaluateViolation(ViolationType playerSelectedViolation) const {
  switch (playerSelectedViolation) {
    case ViolationType::NoParkingZone: return isInNoParkingZone;
    case ViolationType::WrongDirection: return isWrongDirection;
    case ViolationType::CloseToSidewalk: return isCloseToSidewalk;
    default: return IsValidParking();
  }
}

void GeneralCarCheck::OnTriggerEnter(eng::Collider& other) {
  if (isCheckedCompletely) return;
  eng::GameObject& go = other.gameObject();
  if (go.tag() != "Player" || !go.GetComponent<Ostrim::ThirdPersonController>()) return;
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  if (gm->CheckUpCarPanelBtn) gm->CheckUpCarPanelBtn->SetActive(true);
  // Set even when the button link is empty; entering another unchecked car's trigger replaces it.
  gm->aiParkedCar = this;
  eng::Log::Infof("[CarCheck] officer at parked car {}: car-check button shown", gameObject().name());
}

void GeneralCarCheck::OnTriggerExit(eng::Collider& other) {
  if (isCheckedCompletely || other.gameObject().tag() != "Player") return;
  if (GameManager* gm = GameManager::instance())
    if (gm->CheckUpCarPanelBtn) gm->CheckUpCarPanelBtn->SetActive(false);
}
