#pragma once
// The traffic registry of a scene: every lane and waypoint, the enabled traffic cars and
// no-spawn zones, and the one spawner. Reached through Instance(), which finds it in the
// loaded scenes or creates it. At creation it collects the network and updates every lane;
// while enabled it follows the cars, zones and spawners through their static events.
//
// The lists are replaced whole on every change, so a reader holding a copy keeps a
// consistent (if old) list.
#include <vector>

#include "aircraft_traffic/traffic/lanix_singleton.h"
#include "engine/core/component.h"

class Lanix_Lane;
class Lanix_Waypoint;
class Lanix_CarController;
class Lanix_TrafficSpawner;
class Lanix_DontSpawnAround;

class Lanix_SceneManager final : public Lanix_Singleton<Lanix_SceneManager> {
  ENG_COMPONENT(Lanix_SceneManager)

  std::vector<eng::Ref<Lanix_Lane>> allLanes;
  std::vector<eng::Ref<Lanix_Waypoint>> allWaypoints;
  std::vector<eng::Ref<Lanix_CarController>> allVehicles;  // enabled traffic cars
  eng::Ref<Lanix_TrafficSpawner> spawner;
  std::vector<eng::Ref<Lanix_DontSpawnAround>> dontSpawnArounds;  // enabled zones

  // Re-collects every lane, waypoint and enabled no-spawn zone of the loaded scenes and
  // updates every lane.
  void UpdateEverything();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TrafficSpawned(Lanix_CarController* car);
  void TrafficDeSpawned(Lanix_CarController* car);
  void DontSpawnAroundSpawned(Lanix_DontSpawnAround* zone);
  void DontSpawnAroundDisabled(Lanix_DontSpawnAround* zone);
  void SpawnerSpawned(Lanix_TrafficSpawner* newSpawner);
};
