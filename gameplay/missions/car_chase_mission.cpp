/*
 * Runs a chase in two halves: the mission component finds a place for the suspect's car and
 * creates it, and the component on that car handles the arrest. Enabling the mission begins the
 * wait for a vehicle, and StartMission then starts the timer and the spawn search. The search runs
 * as a routine, one attempt a frame, and ends in a spawn or a failed mission. Both halves reach
 * the shared bars, timer and outcome calls through GameManager.
 */
#include "gameplay/missions/car_chase_mission.h"

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/enter_car_wait.h"
#include "gameplay/vehicles/player_vehicle.h"

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

void CarChaseMission::OnEnable() {
  // Both flags are reset here because the same object can be enabled again for another attempt.
  missionFailed = missionStarted = false;
  gameManager = GameManager::instance();
  *waitForCarRoutine = gameplay::StartNowOrWaitForCar(*this, enterCarTime);
}

void CarChaseMission::OnDisable() {
  if (waitForCarRoutine->running()) StopRoutine(*waitForCarRoutine);
  // The search must stop too, or it could create a suspect after the mission object was disabled.
  if (spawnRoutine_->running()) StopRoutine(*spawnRoutine_);
  if (spawnedEnemyCar) eng::Destroy(spawnedEnemyCar.get());
  spawnedEnemyCar = nullptr;
}

void CarChaseMission::StartMission() {
  // Lets a repeated call pass without restarting the timer or creating a second suspect.
  if (missionStarted || missionFailed) return;
  missionStarted = true;
  GameManager* gm = gameManager.get();
  if (gm) {
    SetActive(gm->ObjectivePopUp, false);
    gm->StartTimer(MissionTime);
  }
  SpawnEnemyCar();
}

void CarChaseMission::SpawnEnemyCar() { *spawnRoutine_ = StartRoutine(FindValidSpawnPoint()); }

eng::Routine CarChaseMission::FindValidSpawnPoint() {
  float elapsed = 0;
  float r = spawnRadius;
  while (true) {
    // Tested before each attempt, and time is added even on frames without a camera, so a missing
    // camera also ends in failure instead of an endless search.
    if (elapsed >= kSpawnSearchTime) {
      eng::Log::Error("CarChaseMission: Failed to find NavMesh spawn (timeout)");
      FailMission();
      co_return;
    }
    GameManager* gm = gameManager.get();
    eng::Transform* cam = gm ? gm->GetActiveCamera() : nullptr;
    if (cam) {
      const eng::Vec3 p = eng::Random::insideUnitSphere();
      const eng::Vec3 origin = cam->position();
      // The random point's height is dropped and the camera's kept. With r at 20 and p.x at 0.5
      // the candidate lies 10 m along x; after 1 s without a hit r is about 30.
      const eng::Vec3 candidate{origin.x + p.x * r, origin.y, origin.z + p.z * r};
      eng::NavMeshHit hit;
      if (eng::NavMesh::SamplePosition(candidate, hit, navMeshCheckRange, eng::NavMesh::AllAreas)) {
        SpawnEnemy(hit.position);
        co_return;
      }
    }
    elapsed += eng::Time::deltaTime();
    r += eng::Time::deltaTime() * kSpawnRingGrowth;
    co_await eng::NextFrame();
  }
}

void CarChaseMission::SpawnEnemy(const eng::Vec3& spawnPoint) {
  if (missionFailed || !enemyCarPrefab) return;
  spawnedEnemyCar = &eng::Instantiate(*enemyCarPrefab, spawnPoint, eng::QuatIdentity());
  GameManager* gm = gameManager.get();
  if (!gm) return;
  SetActive(gm->ChaseCarHealthBar, true);
  if (PlayerVehicle* v = gm->CurrentPlayerVehicle.get())
    gm->TeleportVehicle(v->transform().position(), v->transform().rotation());
}

void CarChaseMission::FailMission() {
  // The guard reports the failure once; the flag also blocks a later StartMission or SpawnEnemy
  // until the mission is enabled again.
  if (missionFailed) return;
  missionFailed = true;
  if (GameManager* gm = gameManager.get()) gm->LevelFail();
  if (spawnedEnemyCar) eng::Destroy(spawnedEnemyCar.get());
  spawnedEnemyCar = nullptr;
}

void AIChaseCar::Start() {
  gameManager = GameManager::instance();
  GameManager* gm = gameManager.get();
  if (gm && gm->CurrentPlayerVehicle) {
    playerCar = &gm->CurrentPlayerVehicle->transform();
  } else if (gm) {
    playerCar = gm->policeChasePos;
  }
  SetActive(Marker, true);
  SetActive(SmokeParticle, false);
  carController = GetComponent<Lanix_CarController>();
  // The bar belongs to GameManager and outlives a suspect, so what an earlier chase left on it is
  // cleared.
  if (gm && gm->ChaseCarHealthFillBar) gm->ChaseCarHealthFillBar->SetFillAmount(0);
}

void AIChaseCar::Update() {
  GameManager* gm = gameManager.get();
  // Measure from the vehicle driven now: the one driven when the suspect appeared is gone
  // once the player leaves it.
  if (gm && gm->CurrentPlayerVehicle) playerCar = &gm->CurrentPlayerVehicle->transform();
  // Once oneTime is set the bar is left alone, so driving away during the arrest no longer drains
  // it.
  if (!playerCar || oneTime || !gm || !gm->ChaseCarHealthFillBar) return;
  eng::ui::Image& bar = *gm->ChaseCarHealthFillBar;
  const float d = eng::Distance(playerCar->position(), transform().position());
  const float dt = eng::Time::deltaTime();
  if (d < kArrestDistance) {
    // At 0.25 a second an empty bar reaches the 0.99 threshold after about 4 s of staying close.
    // Leaving for 1 s at 0.6 drops it to 0.35.
    if (bar.fillAmount() < 1) bar.SetFillAmount(bar.fillAmount() + dt * kFillPerSecond);
    if (bar.fillAmount() >= kArrestAt && !oneTime) {
      StartRoutine(ArrestDelay());
      oneTime = true;
    }
  } else if (bar.fillAmount() > 0) {
    bar.SetFillAmount(bar.fillAmount() - dt * kFillPerSecond);
  }
}

// Plays the arrest in order: full bar, smoke and engine off at once, the body frozen after 0.5 s,
// and the arrest reported 1.5 s later, 2 s in all.
eng::Routine AIChaseCar::ArrestDelay() {
  if (GameManager* gm = gameManager.get(); gm && gm->ChaseCarHealthFillBar) gm->ChaseCarHealthFillBar->SetFillAmount(1);
  SetActive(SmokeParticle, true);
  SetActive(Marker, false);
  if (carController) carController->engineRunning = false;
  co_await eng::Wait(0.5f);
  // Making the body kinematic stops physics from moving the car; the half second before it leaves
  // time to roll with the engine off.
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetIsKinematic(true);
  co_await eng::Wait(1.5f);
  // Looked up again because the manager may have gone during the waits.
  if (GameManager* gm = gameManager.get()) gm->EnemyCarAressted();
}
