#pragma once
// The follow-car mission. FollowCarMission sits on a mission object: in a vehicle (after the
// car chase's enter-car wait when begun on foot) it copies the suspect car at its spawn pose,
// hands its AI driver the route and puts the player's vehicle at its own spawn pose. While the
// player drives, falling more than maxDistance behind for failTime seconds in a row fails the
// mission (each return within range restores the full time); on foot the watch stands still.
// LevelCompleteTrigger at the route's end completes it when the suspect (tagged "AI") arrives.
// There is no mission countdown.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class GameManager;
class Motrel_CarController;
class Motrel_AIWaypointsContainer;

class FollowCarMission : public eng::Component {
  ENG_COMPONENT(FollowCarMission)

  FollowCarMission() = default;
  FollowCarMission(const FollowCarMission&) = default;

  eng::Ref<Motrel_CarController> AICar;  // the suspect template; its object is copied
  eng::Ref<Motrel_AIWaypointsContainer> waypoints;
  eng::Ref<eng::Transform> AICarSpawnPoint;
  eng::Ref<eng::Transform> PlayerCarSpawnPoint;
  bool hasReached = false;  // set by the destination trigger
  float maxDistance = 50;
  float failTime = 15;
  eng::Ref<Motrel_CarController> SpawnedAICar;
  eng::Ref<GameManager> gameManager;
  float distanceTimer = 0;
  bool hasFailed = false;
  eng::Transient<eng::RoutineHandle> waitForCarRoutine;
  float enterCarTime = 30;
  bool missionStarted = false;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  void StartMission();
  void FailMission();
};

class LevelCompleteTrigger : public eng::Component {
  ENG_COMPONENT(LevelCompleteTrigger)

  static constexpr float kBeforeVictory = 2, kBeforeComplete = 2, kVictoryTail = 1;

  LevelCompleteTrigger() = default;
  LevelCompleteTrigger(const LevelCompleteTrigger&) = default;

  eng::Ref<FollowCarMission> followMissionScript;
  bool once = false;

  void OnEnable() override;
  void OnTriggerEnter(eng::Collider& other) override;
};
