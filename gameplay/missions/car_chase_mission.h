#pragma once
// The car chase. CarChaseMission sits on a mission object: enabled on foot it waits up to
// enterCarTime for the player to drive; in a vehicle it starts the countdown and looks, for at
// most 3 s, for a navigation-mesh point on a ring around the active camera that widens by
// 10 m/s, where it creates the suspect. AIChaseCar on the suspect fills the arrest bar while
// the player's vehicle stays within 10 m (a quarter a second, drained as fast beyond), then
// stops the suspect and reports the arrest. Disabling the mission object stops the wait and
// removes the suspect.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class GameManager;
class Lanix_CarController;

class CarChaseMission : public eng::Component {
  ENG_COMPONENT(CarChaseMission)

  static constexpr float kSpawnSearchTime = 3;
  static constexpr float kSpawnRingGrowth = 10;  // metres per second

  CarChaseMission() = default;
  CarChaseMission(const CarChaseMission&) = default;

  float MissionTime = 0;  // the chase countdown; 0 fails at once
  eng::Ref<eng::GameObject> enemyCarPrefab;
  float spawnRadius = 20;
  float navMeshCheckRange = 3;
  eng::Ref<GameManager> gameManager;
  eng::Ref<eng::GameObject> spawnedEnemyCar;
  float enterCarTime = 30;
  eng::Transient<eng::RoutineHandle> waitForCarRoutine;
  bool missionFailed = false;
  bool missionStarted = false;

  void OnEnable() override;
  void OnDisable() override;

  void StartMission();
  // Starts the spawn search (nothing calls it in the game; StartMission does the same).
  void SpawnEnemyCar();
  void SpawnEnemy(const eng::Vec3& spawnPoint);
  void FailMission();

 private:
  eng::Routine FindValidSpawnPoint();
  eng::Transient<eng::RoutineHandle> spawnRoutine_;
};

class AIChaseCar : public eng::Component {
  ENG_COMPONENT(AIChaseCar)

  static constexpr float kArrestDistance = 10;
  static constexpr float kFillPerSecond = 0.25f;
  static constexpr float kArrestAt = 0.99f;

  AIChaseCar() = default;
  AIChaseCar(const AIChaseCar&) = default;

  eng::Ref<eng::GameObject> SmokeParticle;
  eng::Ref<eng::GameObject> Marker;
  // What the distance is measured from: the vehicle the player drives now, else the one
  // chosen at start (the chase's fallback position when the player was on foot).
  eng::Ref<eng::Transform> playerCar;
  eng::Ref<GameManager> gameManager;
  bool oneTime = false;  // the arrest has been triggered
  eng::Ref<Lanix_CarController> carController;

  void Start() override;
  void Update() override;

 private:
  eng::Routine ArrestDelay();
};
