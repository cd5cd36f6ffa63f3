/*
 * Runs the two ends of a stunt, reacting only to the car being driven. The road trigger shows the
 * goal object, and the goal's own trigger pays the coins. Each component blocks repeat entries
 * with its own isTriggered flag, which a delayed routine clears. Start has to find the game
 * manager, since both enter handlers return without one.
 */
#include "gameplay/activities/stunt_triggers.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "gameplay/activities/activity_common.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/input/motrel_ui_controller.h"

using activities::DrivenCar;
using activities::FindGameManager;

void RoadStuntTrigger::Start() { FindGameManager(*this, gameManager); }

void RoadStuntTrigger::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || !enabled() || isTriggered) return;
  if (gm->ShowVehicleNotice(other)) return;
  if (!DrivenCar(*gm, other) || gm->isMissionStarted) return;
  if (!other.GetComponentInParent<Motrel_CarController>()) {
    eng::Log::Warning("Motrel_CarController not found!");
    return;
  }
  Motrel_UIController* nos = controller.get();
  if (!nos) {
    eng::Log::Warning("NOS Button reference missing!");
    return;
  }
  // Every check comes before this call, so an entry that fails one leaves isTriggered false and
  // the next entry can try again.
  nos->ActivateNOSFromTrigger();
  if (victoryTrigger) victoryTrigger->SetActive(true);
  isTriggered = true;
  eng::Log::Info("<color=cyan>[NOS] Trigger</color>");
  StartRoutine(ReActiveTrigger());
}

eng::Routine RoadStuntTrigger::ReActiveTrigger() {
  co_await eng::Wait(kRearmDelay);
  isTriggered = false;
}

void StuntVictoryTrigger::Start() {
  if (FindGameManager(*this, gameManager)) StartRoutine(DisActiveTrigger());
}

eng::Routine StuntVictoryTrigger::DisActiveTrigger() {
  co_await eng::Wait(kFirstHideDelay);
  // A goal reached at 2 s keeps isTriggered set until 3.5 s, so this test at 3 s leaves hiding it
  // to RewardTrigger.
  if (!isTriggered) gameObject().SetActive(false);
}

void StuntVictoryTrigger::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = gameManager.get();
  if (!gm || !enabled() || isTriggered || !DrivenCar(*gm, other)) return;
  if (!other.GetComponentInParent<Motrel_CarController>()) {
    eng::Log::Warning("Motrel_CarController not found!");
    return;
  }
  // Set before the routine starts, so another collider of the car entering during the wait pays
  // nothing more.
  isTriggered = true;
  StartRoutine(RewardTrigger());
}

eng::Routine StuntVictoryTrigger::RewardTrigger() {
  GameManager::AddCoins(kReward);
  eng::Log::Infof("[Stunt] goal reached +{} (cash {})", kReward, activities::Cash());
  co_await eng::Wait(kHideDelay);
  if (!isTriggered) co_return;
  // Cleared before hiding: hiding stops this routine.
  isTriggered = false;
  gameObject().SetActive(false);
}
