#include "gameplay/vehicles/dummy_vehicle.h"

#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

namespace {

// Only the officer on foot may board: a driven vehicle's colliders are tagged "Player" too,
// and answering them would hand the enter button (and this vehicle) to a driver.
bool IsOfficerOnFoot(eng::Collider& other) {
  return other.gameObject().CompareTag("Player") && !other.GetComponentInParent<PlayerVehicle>();
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

void DummyVehicle::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = GameManager::instance();
  if (!gm || !IsOfficerOnFoot(other)) return;
  gm->triggeredVehicle = this;
  SetActive(ShowRewardedFirstTime ? gm->VehicleEnterRewardVideo : gm->VehicleEnterBtn, true);
}

void DummyVehicle::OnTriggerExit(eng::Collider& other) {
  GameManager* gm = GameManager::instance();
  if (!gm || !IsOfficerOnFoot(other)) return;
  SetActive(gm->VehicleEnterBtn, false);
  SetActive(gm->VehicleEnterRewardVideo, false);
  gm->triggeredVehicle = nullptr;
}

eng::GameObject* DummyVehicle::SpawnCar() {
  // The data may sit on the parked object's trigger child; the whole parked object goes.
  eng::Transform& parked = transform().root();
  const eng::Vec3 position = parked.position();
  const float yaw = eng::ToEuler(parked.rotation()).y;
  // The parked shell lives to the end of the frame: out of the physics now, so the drivable
  // vehicle made in its place is not pushed out of it.
  for (eng::Collider* c : parked.GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(false);
  eng::Destroy(parked.gameObject());
  if (!Controller_Prefab) return nullptr;
  eng::GameObject& car = eng::Instantiate(*Controller_Prefab, position, eng::FromEuler(0, yaw, 0));
  // The drivable vehicle registered itself as the driven one while it was created.
  if (auto* driven = car.GetComponentInChildren<PlayerVehicle>(true)) {
    driven->currentHealth = Health;
    driven->currentFuel = Fuel;
  }
  return &car;
}
