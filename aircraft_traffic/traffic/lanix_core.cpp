/*
 * Looks up the car and the registry lazily and keeps each in a field, so later calls skip the
 * search.
 */
#include "aircraft_traffic/traffic/lanix_core.h"

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"

Lanix_CarController* Lanix_Core::carController() {
  if (!*carController_) *carController_ = GetComponent<Lanix_CarController>();
  return carController_->get();
}

Lanix_SceneManager* Lanix_Core::sceneManager() {
  // A registry marked for destruction can still be non-null, so it is replaced too.
  if (!*sceneManager_ || (*sceneManager_)->destroyRequested()) *sceneManager_ = Lanix_SceneManager::Instance();
  return sceneManager_->get();
}
