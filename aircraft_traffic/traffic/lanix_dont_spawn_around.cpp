#include "aircraft_traffic/traffic/lanix_dont_spawn_around.h"

#include "aircraft_traffic/traffic/lanix_scene_manager.h"

void Lanix_DontSpawnAround::OnEnable() {
  Lanix_SceneManager::Instance();  // so the registry exists and hears the announcement
  OnDontSpawnAroundSpawned(this);
}

void Lanix_DontSpawnAround::OnDisable() { OnDontSpawnAroundDisabled(this); }
