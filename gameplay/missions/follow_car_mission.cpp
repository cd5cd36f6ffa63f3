/*
 * Spawns the suspect's car, then measures its distance each frame and adds up the time spent too
 * far away. Enabling resets the run and either starts the mission or leaves a waiting routine that
 * later calls StartMission or FailMission; disabling stops that routine and destroys the copy. The
 * destination trigger reports arrival through hasReached, which halts the distance watch, and
 * hands the closing sequence to the game manager.
 */
#include "gameplay/missions/follow_car_mission.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/enter_car_wait.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// The destination's sequence, run by the controller: the trigger usually sits inside the
// mission object, which the completion switches off before the victory panel is hidden.
eng::Routine CompleteFollow(eng::Ref<GameManager> gm) {
  // The waits add up: panel shown at 2, completion at 4, panel hidden at 5. The manager is tested
  // again after each wait because it may be gone by then.
  co_await eng::Wait(LevelCompleteTrigger::kBeforeVictory);
  if (gm) SetActive(gm->VictoryAnimPanel, true);
  co_await eng::Wait(LevelCompleteTrigger::kBeforeComplete);
  if (gm) gm->MissionComplete(0);
  co_await eng::Wait(LevelCompleteTrigger::kVictoryTail);
  if (gm) SetActive(gm->VictoryAnimPanel, false);
}

}  // namespace

void FollowCarMission::OnEnable() {
  // The flags and gameManager must be set before the start below, which may call StartMission at
  // once: that returns early on a leftover flag and reads gameManager.
  missionStarted = hasFailed = false;
  distanceTimer = 0;
  gameManager = GameManager::instance();
  *waitForCarRoutine = gameplay::StartNowOrWaitForCar(*this, enterCarTime);
}

void FollowCarMission::OnDisable() {
  if (waitForCarRoutine->running()) StopRoutine(*waitForCarRoutine);
  if (SpawnedAICar) eng::Destroy(&SpawnedAICar->gameObject());
  SpawnedAICar = nullptr;
}

void FollowCarMission::StartMission() {
  if (missionStarted || hasFailed) return;
  missionStarted = true;
  GameManager* gm = gameManager.get();
  if (gm) SetActive(gm->ObjectivePopUp, false);
  if (AICar && AICarSpawnPoint) {
    eng::GameObject& copy =
        eng::Instantiate(AICar->gameObject(), AICarSpawnPoint->position(), AICarSpawnPoint->rotation());
    SpawnedAICar = copy.GetComponent<Motrel_CarController>();
    Motrel_OtherAddons* addons = SpawnedAICar ? SpawnedAICar->OtherAddonsManager() : nullptr;
    // Only the copy gets the route. A car without add-ons or an AI part is still spawned, just
    // without waypoints.
    if (Motrel_AI* ai = addons ? addons->AI() : nullptr) ai->waypointsContainer = waypoints;
  }
  if (gm && PlayerCarSpawnPoint) gm->TeleportVehicle(PlayerCarSpawnPoint->position(), PlayerCarSpawnPoint->rotation());
}

void FollowCarMission::Update() {
  GameManager* gm = gameManager.get();
  // On foot this returns before distanceTimer is touched, so time already lost still counts when
  // the player drives again.
  if (hasFailed || !SpawnedAICar || hasReached || !gm || !gm->CurrentPlayerVehicle) return;
  eng::Transform* view = gm->GetActiveCamera();
  if (!view) return;
  // Measured from the active camera, so a camera 5 units behind the player's car adds 5 to the
  // distance of a suspect straight ahead.
  const float d = eng::Distance(view->position(), SpawnedAICar->transform().position());
  if (d > maxDistance) {
    distanceTimer += eng::Time::deltaTime();
    SetActive(gm->GetBackTimer, true);
    // With failTime 15 and 4.2 seconds lost, 10.8 remain and the text reads 00:10; rounding down
    // shows 00:00 during the last second.
    const float remaining = failTime - distanceTimer;
    if (remaining <= 0) {
      FailMission();
      return;
    }
    if (gm->GetBackTimerText)
      gm->GetBackTimerText->SetText(fmt::format("{:02}:{:02}", static_cast<int>(std::floor(remaining / 60)),
                                                static_cast<int>(std::floor(std::fmod(remaining, 60.0f)))));
  } else {
    distanceTimer = 0;
    SetActive(gm->GetBackTimer, false);
  }
}

void FollowCarMission::FailMission() {
  // Both the expired wait and the distance watch end here. The flag lets the level fail once per
  // enabling and also blocks a later StartMission.
  if (hasFailed) return;
  hasFailed = true;
  if (GameManager* gm = gameManager.get()) gm->LevelFail();
}

void LevelCompleteTrigger::OnEnable() {
  once = false;
  if (followMissionScript) followMissionScript->hasReached = false;
}

void LevelCompleteTrigger::OnTriggerEnter(eng::Collider& other) {
  if (once || !other.CompareTag("AI")) return;
  once = true;
  if (followMissionScript) followMissionScript->hasReached = true;
  if (GameManager* gm = GameManager::instance()) gm->StartRoutine(CompleteFollow(gm));
}
