/*
 * Fills the registry by scanning, then keeps it current one entry at a time. Awake collects the
 * network and the zones; OnEnable adds the cars already enabled and subscribes, after which the
 * handlers pass each announcement to Append or Drop. Lanes and waypoints have no handler here, so
 * a change to the network needs another call to UpdateEverything.
 */
#include "aircraft_traffic/traffic/lanix_scene_manager.h"

#include <algorithm>

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_dont_spawn_around.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"

namespace {

template <class T>
std::vector<eng::Ref<T>> Collect() {
  std::vector<eng::Ref<T>> out;
  for (T* t : eng::FindObjectsOfType<T>()) out.push_back(t);
  return out;
}

// Null and duplicates are ignored, so a car met by the scan in OnEnable and announced again later
// is listed once. The new list is completed in a copy before it replaces the old one.
template <class T>
void Append(std::vector<eng::Ref<T>>& list, T* item) {
  if (!item) return;
  if (std::find(list.begin(), list.end(), eng::Ref<T>(item)) != list.end()) return;
  std::vector<eng::Ref<T>> copy = list;
  copy.push_back(item);
  list = std::move(copy);
}

// References that have gone null do not match a live item and are carried over, so readers still
// have to test each entry.
template <class T>
void Drop(std::vector<eng::Ref<T>>& list, T* item) {
  std::vector<eng::Ref<T>> copy;
  for (const auto& r : list)
    if (r.get() != item) copy.push_back(r);
  list = std::move(copy);
}

}  // namespace

// Leaves allVehicles and the spawner alone. Lanes are updated last, once the new lists are in
// place.
void Lanix_SceneManager::UpdateEverything() {
  allLanes = Collect<Lanix_Lane>();
  allWaypoints = Collect<Lanix_Waypoint>();
  std::vector<eng::Ref<Lanix_DontSpawnAround>> zones;
  for (Lanix_DontSpawnAround* z : eng::FindObjectsOfType<Lanix_DontSpawnAround>())
    if (z->isActiveAndEnabled()) zones.push_back(z);
  dontSpawnArounds = std::move(zones);
  for (auto& lane : allLanes)
    if (lane) lane->UpdateLane();
}

void Lanix_SceneManager::Awake() { UpdateEverything(); }

void Lanix_SceneManager::OnEnable() {
  // Cars enabled before the registry existed announced themselves to nobody.
  for (Lanix_CarController* car : eng::FindObjectsOfType<Lanix_CarController>())
    if (car->isActiveAndEnabled()) Append(allVehicles, car);
  Lanix_CarController::OnTrafficSpawned.Add(this, &Lanix_SceneManager::TrafficSpawned);
  Lanix_CarController::OnTrafficDeSpawned.Add(this, &Lanix_SceneManager::TrafficDeSpawned);
  Lanix_DontSpawnAround::OnDontSpawnAroundSpawned.Add(this, &Lanix_SceneManager::DontSpawnAroundSpawned);
  Lanix_DontSpawnAround::OnDontSpawnAroundDisabled.Add(this, &Lanix_SceneManager::DontSpawnAroundDisabled);
  Lanix_TrafficSpawner::OnSpawnerSpawned.Add(this, &Lanix_SceneManager::SpawnerSpawned);
}

// Undoes each subscription made in OnEnable. The events are static and outlive this object, so a
// handler left behind would be called on a registry that is gone. A new event needs a line in both
// methods.
void Lanix_SceneManager::OnDisable() {
  Lanix_CarController::OnTrafficSpawned.Remove(this, &Lanix_SceneManager::TrafficSpawned);
  Lanix_CarController::OnTrafficDeSpawned.Remove(this, &Lanix_SceneManager::TrafficDeSpawned);
  Lanix_DontSpawnAround::OnDontSpawnAroundSpawned.Remove(this, &Lanix_SceneManager::DontSpawnAroundSpawned);
  Lanix_DontSpawnAround::OnDontSpawnAroundDisabled.Remove(this, &Lanix_SceneManager::DontSpawnAroundDisabled);
  Lanix_TrafficSpawner::OnSpawnerSpawned.Remove(this, &Lanix_SceneManager::SpawnerSpawned);
}

void Lanix_SceneManager::TrafficSpawned(Lanix_CarController* car) { Append(allVehicles, car); }
void Lanix_SceneManager::TrafficDeSpawned(Lanix_CarController* car) { Drop(allVehicles, car); }
void Lanix_SceneManager::DontSpawnAroundSpawned(Lanix_DontSpawnAround* zone) { Append(dontSpawnArounds, zone); }
void Lanix_SceneManager::DontSpawnAroundDisabled(Lanix_DontSpawnAround* zone) { Drop(dontSpawnArounds, zone); }

void Lanix_SceneManager::SpawnerSpawned(Lanix_TrafficSpawner* newSpawner) {
  // The newest spawner wins, and the earlier one loses its whole game object, not just the
  // component. Announcing the current spawner again destroys nothing.
  if (Lanix_TrafficSpawner* old = spawner.get(); old && old != newSpawner) eng::Destroy(&old->gameObject());
  spawner = newSpawner;
}
