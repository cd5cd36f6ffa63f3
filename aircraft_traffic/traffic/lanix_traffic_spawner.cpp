#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"

#include "aircraft_traffic/traffic/lanix_scene_manager.h"

void Lanix_TrafficSpawner::Start() {
  Lanix_SceneManager::Instance();  // so the registry exists and hears the announcement
  OnSpawnerSpawned(this);
}
